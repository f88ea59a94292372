// voran-relay-load: the load generator of bench/relay and bench/rooms. It speaks the relay's
// frames over many WebSockets from a few threads and prints one JSON line of figures.
//
//   voran-relay-load pairs --port N --pairs 1000 --seconds 10 [--size 1024] [--window 4] [--pid PID]
//                          [--marks 1]   (prints "window start"/"window end" on standard error)
//   voran-relay-load rooms --port N --members 20 --seconds 10 [--pid PID] CODE…
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <deque>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/strand.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>
#include <nlohmann/json.hpp>

namespace net = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = net::ip::tcp;
using nlohmann::json;

namespace {

// Times count from program start on the steady clock, so wall-clock changes do not disturb them.
// Sender and receiver live in this one process, which is why subtracting a frame's ts from
// now_us() gives a true latency.
const auto kStart = std::chrono::steady_clock::now();
std::int64_t now_us() {
  return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - kStart).count();
}

// Resident memory in KiB, as the kernel reports it. stol skips the blanks before the number and
// stops at the unit. Answers 0 if the process has no readable status.
long rss_kib(int pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line))
    if (line.starts_with("VmRSS:")) return std::stol(line.substr(6));
  return 0;
}

// User and system time of a process so far, in clock ticks.
long cpu_ticks(int pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  // The process name is in parentheses and may itself hold spaces or a ')', so counting starts
  // after the last one. Adding 2 steps over the parenthesis and the space to field 3.
  auto after_name = text.rfind(')');
  if (after_name == std::string::npos) return 0;
  std::istringstream fields(text.substr(after_name + 2));
  std::string field;
  long utime = 0, stime = 0;
  for (int i = 3; fields >> field; ++i) {  // field 3 is the state; 14 and 15 are utime and stime
    if (i == 14) utime = std::stol(field);
    if (i == 15) {
      stime = std::stol(field);
      break;
    }
  }
  return utime + stime;
}

// Reads the integer right behind the first occurrence of key without parsing the JSON: with key
// "ts": the text {"ts":1500} gives 1500. Answers -1 if the key is missing or no number follows it.
std::int64_t number_after(std::string_view text, std::string_view key) {
  auto at = text.find(key);
  if (at == std::string_view::npos) return -1;
  std::int64_t value = -1;
  const char* begin = text.data() + at + key.size();
  std::from_chars(begin, text.data() + text.size(), value);
  return value;
}

// One WebSocket connection. Its completion handlers run on a strand of its own, so the queue, the
// buffer and the writing flag need no lock although several threads run the io_context. Pending
// operations hold a shared_ptr to the client, so it must be created with make_shared. Set
// on_message before calling connect, because it is read without synchronization.
class Client : public std::enable_shared_from_this<Client> {
 public:
  using Handler = std::function<void(std::string_view)>;
  Client(net::io_context& io) : ws_(net::make_strand(io)) {}

  void connect(const tcp::endpoint& endpoint, std::function<void()> ready) {
    beast::get_lowest_layer(ws_).async_connect(endpoint, [self = shared_from_this(), endpoint, ready](beast::error_code ec) {
      if (ec) return fail("connect", ec);
      beast::get_lowest_layer(self->ws_).expires_never();
      // Without this, Nagle's algorithm could hold back small frames and the wait would show up in
      // the measured latencies.
      beast::get_lowest_layer(self->ws_).socket().set_option(tcp::no_delay(true));
      self->ws_.read_message_max(64u << 20);
      self->ws_.async_handshake("127.0.0.1:" + std::to_string(endpoint.port()), "/",
                                [self, ready](beast::error_code ec) {
                                  if (ec) return fail("handshake", ec);
                                  // Reading starts before ready() runs, since ready() typically
                                  // sends the frame whose reply drives the next step.
                                  self->read();
                                  ready();
                                });
    });
  }

  // May be called from any thread: the frame is handed to the strand, which queues it and starts a
  // write only if none is under way. Otherwise the running write chain picks it up.
  void send(std::string text) {
    net::post(ws_.get_executor(), [self = shared_from_this(), text = std::move(text)]() mutable {
      self->queue_.push_back(std::move(text));
      if (!self->writing_) self->write();
    });
  }

  Handler on_message;

 private:
  static void fail(const char* what, beast::error_code ec) {
    // The counter is shared by all clients, so at most five errors are printed even if a thousand
    // connections fail. The failed client itself shows up as missing in wait_until.
    static std::atomic<int> reported{0};
    if (reported++ < 5) std::cerr << "voran-relay-load: " << what << ": " << ec.message() << "\n";
  }
  // Handles one message and then starts the next read; an error ends the chain. The view passed to
  // on_message points into buffer_ and is valid only until consume, so a handler must copy what it
  // wants to keep.
  void read() {
    ws_.async_read(buffer_, [self = shared_from_this()](beast::error_code ec, std::size_t) {
      if (ec) return;
      const auto data = self->buffer_.data();
      std::string_view text(static_cast<const char*>(data.data()), data.size());
      if (self->on_message) self->on_message(text);
      self->buffer_.consume(self->buffer_.size());
      self->read();
    });
  }
  // Beast allows one write at a time on a stream, so each completion starts the next. The front
  // string stays in the queue until its write is done because net::buffer only refers to it;
  // push_back on a deque leaves that reference valid.
  void write() {
    writing_ = true;
    ws_.text(true);
    ws_.async_write(net::buffer(queue_.front()), [self = shared_from_this()](beast::error_code ec, std::size_t) {
      self->queue_.pop_front();
      if (ec || self->queue_.empty()) {
        self->writing_ = false;
        return;
      }
      self->write();
    });
  }

  websocket::stream<beast::tcp_stream> ws_;
  beast::flat_buffer buffer_;
  std::deque<std::string> queue_;
  bool writing_ = false;
};

// Samples in microseconds, added from several network threads; percentile answers milliseconds. It
// partly reorders the samples, which is harmless because their order carries no meaning.
struct Latencies {
  std::mutex mutex;
  std::vector<std::int64_t> samples;
  void add(std::int64_t us) {
    std::lock_guard lock(mutex);
    samples.push_back(us);
  }
  double percentile(double p) {
    std::lock_guard lock(mutex);
    if (samples.empty()) return 0;
    // The position is rounded down: for p = 0.5 and 10 samples it is 4.5, so index 4, the fifth
    // smallest. nth_element puts that value in place without a full sort.
    auto at = samples.begin() + static_cast<long>(p * static_cast<double>(samples.size() - 1));
    std::nth_element(samples.begin(), at, samples.end());
    return static_cast<double>(*at) / 1000.0;
  }
};

// Flags are stored with their leading dashes, so lookups must include them. A value that does not
// start with a number makes stoi throw.
struct Args {
  std::map<std::string, std::string> flags;
  std::vector<std::string> rest;
  int get(const std::string& name, int fallback) const {
    auto it = flags.find(name);
    return it == flags.end() ? fallback : std::stoi(it->second);
  }
};

// Checks the counter every 20 ms. On timeout it ends the whole process with status 1, so a caller
// that gets control back can rely on the target having been reached.
void wait_until(const std::atomic<int>& counter, int target, int seconds, const char* what) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (counter.load() < target) {
    if (std::chrono::steady_clock::now() > deadline) {
      std::cerr << "voran-relay-load: only " << counter.load() << " of " << target << " " << what << "\n";
      std::exit(1);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

// Measures traffic between host and guest pairs. Each data frame received is answered with a new
// one, so a fixed number stays in flight per pair and the relay's own speed sets the rate. The
// order matters: connect all pairs, read the idle memory, start the traffic, let it warm up, then
// measure for the given seconds.
int run_pairs(const Args& args, net::io_context& io, const tcp::endpoint& endpoint) {
  const int pairs = args.get("--pairs", 1000), seconds = args.get("--seconds", 10);
  const int size = args.get("--size", 1024), window = args.get("--window", 4), pid = args.get("--pid", 0);
  // Read before any client connects, as the baseline for both per-connection memory figures.
  const long rss_before = pid ? rss_kib(pid) : 0;
  std::atomic<int> ready{0};
  std::atomic<bool> running{false};
  std::atomic<std::int64_t> received{0};
  Latencies latencies;
  std::vector<std::shared_ptr<Client>> clients;
  // A --size of 1024 gives 944 bytes of padding; 80 or less gives none.
  const std::string pad(static_cast<std::size_t>(std::max(0, size - 80)), 'x');
  // ts is taken when the frame is built, so a latency also includes any wait in the sending
  // client's own queue.
  auto frame_to_guest = [&](const std::string& gid) {
    return R"({"t":"d","to":")" + gid + R"(","d":{"ts":)" + std::to_string(now_us()) + R"(,"p":")" + pad + "\"}}";
  };
  auto frame_to_host = [&] { return R"({"t":"d","d":{"ts":)" + std::to_string(now_us()) + R"(,"p":")" + pad + "\"}}"; };
  std::vector<std::shared_ptr<std::string>> guest_ids;
  for (int i = 0; i < pairs; ++i) {
    auto host = std::make_shared<Client>(io), guest = std::make_shared<Client>(io);
    // Shared between the host's handler, which fills it in, and the starting loop further down,
    // which reads it from the main thread.
    auto gid = std::make_shared<std::string>();
    clients.push_back(host);
    clients.push_back(guest);
    const std::string key = std::to_string(100000 + i);
    guest->on_message = [&, guest](std::string_view text) {
      if (text.find(R"("t":"joined")") != std::string_view::npos) return;
      const std::int64_t ts = number_after(text, R"("ts":)");
      // Once running is false, frames are dropped without an answer, and the traffic dies out.
      if (ts < 0 || !running) return;
      latencies.add(now_us() - ts);
      ++received;
      guest->send(frame_to_host());
    };
    host->on_message = [&, host, guest, gid, key, endpoint](std::string_view text) {
      // The guest connects only after the relay has confirmed the host, so the key it joins with
      // is already known there.
      if (text.find(R"("t":"hosted")") != std::string_view::npos) {
        guest->connect(endpoint, [guest, key] { guest->send(R"({"t":"join","key":")" + key + "\"}"); });
        return;
      }
      if (text.find(R"("t":"peer")") != std::string_view::npos) {
        // 6 is the length of the searched text "id":" and the id runs to the next quote:
        // {"t":"peer","id":"g7"} gives g7.
        auto at = text.find(R"("id":")");
        *gid = std::string(text.substr(at + 6, text.find('"', at + 6) - at - 6));
        // Raised only after the id is stored. The main thread reads the ids once wait_until has
        // seen the full count, so this atomic step makes them visible to it.
        ++ready;
        return;
      }
      const std::int64_t ts = number_after(text, R"("ts":)");
      if (ts < 0 || !running) return;
      latencies.add(now_us() - ts);
      ++received;
      host->send(frame_to_guest(*gid));
    };
    guest_ids.push_back(gid);
    host->connect(endpoint, [host, key] { host->send(R"({"t":"host","key":")" + key + "\"}"); });
    if (i % 100 == 99) std::this_thread::sleep_for(std::chrono::milliseconds(20));  // no SYN flood
  }
  wait_until(ready, pairs, 120, "pairs ready");
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  const long rss_ready = pid ? rss_kib(pid) : 0;
  running = true;
  // Hosts sit at even positions in clients and their guests right after them, hence 2 * i. With
  // 1000 pairs and a window of 4, this puts 4000 frames into circulation.
  for (int i = 0; i < pairs; ++i)
    for (int w = 0; w < window; ++w) clients[2 * i]->send(frame_to_guest(*guest_ids[i]));
  std::this_thread::sleep_for(std::chrono::seconds(1));  // warm-up
  // The counter keeps running and is subtracted later, while the samples are cleared, so both the
  // rate and the percentiles leave out the warm-up.
  const std::int64_t start_count = received.load();
  { std::lock_guard lock(latencies.mutex); latencies.samples.clear(); }
  const auto start = std::chrono::steady_clock::now();
  const long cpu_before = pid ? cpu_ticks(pid) : 0;
  const bool marks = args.get("--marks", 0) != 0;  // for profiling the server over the window only
  if (marks) std::cerr << "window start" << std::endl;
  std::this_thread::sleep_for(std::chrono::seconds(seconds));
  const std::int64_t frames = received.load() - start_count;
  const long cpu_after = pid ? cpu_ticks(pid) : 0;
  if (marks) std::cerr << "window end" << std::endl;
  // The measured time is used instead of --seconds because the sleep may last longer than asked.
  const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const long rss_load = pid ? rss_kib(pid) : 0;
  running = false;
  // Frames are counted in both directions, so an exchange there and back counts as two. As an
  // example of the processor figures, at 100 ticks per second 200 ticks are 2 seconds: over 40000
  // frames that is 50 µs per frame, and over 10 seconds 0.2 cores.
  json out = {{"frames_per_second", static_cast<double>(frames) / elapsed},
              {"p50_ms", latencies.percentile(0.50)},
              {"p99_ms", latencies.percentile(0.99)},
              {"connections", 2 * pairs},
              {"frames", frames},
              // The server's processor time per frame: what the machine's other load changes least.
              {"server_cpu_us_per_frame",
               frames ? static_cast<double>(cpu_after - cpu_before) * 1e6 / static_cast<double>(sysconf(_SC_CLK_TCK)) /
                            static_cast<double>(frames)
                      : 0.0},
              {"server_cores", static_cast<double>(cpu_after - cpu_before) / static_cast<double>(sysconf(_SC_CLK_TCK)) / elapsed},
              {"kib_per_connection_idle", pid ? static_cast<double>(rss_ready - rss_before) / (2.0 * pairs) : 0.0},
              {"kib_per_connection_loaded", pid ? static_cast<double>(rss_load - rss_before) / (2.0 * pairs) : 0.0}};
  std::cout << out.dump() << std::endl;
  return 0;
}

// Measures operations in the rooms whose codes stand on the command line, each filled with the
// same number of members. Every member has one operation outstanding: its acknowledgement triggers
// the next. Latency runs from building an operation to its receipt by the last of the other
// members, so it reflects the slowest delivery.
int run_rooms(const Args& args, net::io_context& io, const tcp::endpoint& endpoint) {
  const int members = args.get("--members", 20), seconds = args.get("--seconds", 10);
  const auto& codes = args.rest;
  std::atomic<int> live{0};
  std::atomic<bool> running{false};
  std::atomic<std::int64_t> acks{0}, deliveries{0};
  Latencies last_receipt;
  // Members have separate strands, so their handlers can run at the same time on different threads
  // and need a lock for the shared map.
  std::mutex pending_mutex;
  std::unordered_map<std::string, int> pending;  // "room:s" → receipts still expected
  std::vector<std::shared_ptr<Client>> clients;
  const std::string pad(120, 'o');
  auto op_frame = [&](int who) {
    return R"({"t":"rm.op","op":{"t":"op","k":"ents","up":[{"key":"O:1:)" + std::to_string(who) + R"(","v":{"ts":)" +
           std::to_string(now_us()) + R"(,"p":")" + pad + R"("}}]}})";
  };
  for (std::size_t r = 0; r < codes.size(); ++r) {
    for (int m = 0; m < members; ++m) {
      auto c = std::make_shared<Client>(io);
      clients.push_back(c);
      // Numbers members across all rooms: with 20 per room, member 3 of the second room is 23.
      // op_frame uses it to give each member a key of its own.
      const int who = static_cast<int>(r) * members + m;
      const std::string room_key = std::to_string(r);
      c->on_message = [&, c, who, room_key](std::string_view text) {
        // The relay writes its own frames with sorted keys; only rm.op begins with its type.
        if (!text.starts_with(R"({"t":"rm.op")")) {
          // Joining takes two round trips: rm.join is answered by rm.joined, then rm.live by
          // rm.liveok. Only after the second does the member count as live.
          if (text.find(R"("t":"rm.joined")") != std::string_view::npos) return c->send(R"({"t":"rm.live"})");
          if (text.find(R"("t":"rm.liveok")") != std::string_view::npos) {
            ++live;
            return;
          }
          if (text.find(R"("t":"rm.ack")") != std::string_view::npos) {
            if (!running) return;
            ++acks;
            return c->send(op_frame(who));
          }
          return;
        }
        if (text.starts_with(R"({"t":"rm.op")")) {
          if (!running) return;
          ++deliveries;
          const std::int64_t ts = number_after(text, R"("ts":)");
          // The room index is part of the id because s values from different rooms may coincide.
          const std::string id = room_key + ":" + std::to_string(number_after(text, R"(,"s":)"));
          std::lock_guard lock(pending_mutex);
          // The first receiver creates the entry with the number of receivers besides the sender,
          // and each receipt, including that first one, takes one off. With 20 members the count
          // starts at 19 and reaches 0 at the nineteenth receipt; the entry is then erased so the
          // map does not keep finished operations.
          auto [it, fresh] = pending.try_emplace(id, members - 1);
          if (--it->second == 0) {
            last_receipt.add(now_us() - ts);
            pending.erase(it);
          }
        }
      };
      const std::string code = codes[r];
      c->connect(endpoint, [c, code, m] {
        c->send(json{{"t", "rm.join"}, {"code", code}, {"name", "m" + std::to_string(m)}, {"dev", "bench"}, {"os", "linux"}}.dump());
      });
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  const int total = static_cast<int>(clients.size());
  wait_until(live, total, 120, "members live");
  running = true;
  // One operation per member starts the loop; from here on the acknowledgements keep it going.
  for (int i = 0; i < total; ++i) clients[i]->send(op_frame(i));
  std::this_thread::sleep_for(std::chrono::seconds(1));
  // Baselines taken after a second of warm-up; the results count only what comes on top.
  const std::int64_t acks0 = acks.load(), deliveries0 = deliveries.load();
  { std::lock_guard lock(last_receipt.mutex); last_receipt.samples.clear(); }
  const auto start = std::chrono::steady_clock::now();
  const int pid = args.get("--pid", 0);
  const long cpu_before = pid ? cpu_ticks(pid) : 0;
  std::this_thread::sleep_for(std::chrono::seconds(seconds));
  const long cpu_after = pid ? cpu_ticks(pid) : 0;
  const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const std::int64_t stored = acks.load() - acks0, fanned = deliveries.load() - deliveries0;
  const double cpu_seconds = static_cast<double>(cpu_after - cpu_before) / static_cast<double>(sysconf(_SC_CLK_TCK));
  running = false;
  // Each stored operation is expected to reach all members but its sender, so with 20 per room
  // deliveries should run at about 19 times the operations.
  json out = {{"ops_per_second", static_cast<double>(stored) / elapsed},
              {"deliveries_per_second", static_cast<double>(fanned) / elapsed},
              {"ops_stored", stored},
              {"p50_ms", last_receipt.percentile(0.50)},
              {"p99_ms", last_receipt.percentile(0.99)},
              {"members", total},
              // The server's processor time per stored operation (its fan-out included): what the
              // machine's other load changes least.
              {"server_cpu_us_per_op", stored ? cpu_seconds * 1e6 / static_cast<double>(stored) : 0.0},
              {"server_cores", cpu_seconds / elapsed}};
  std::cout << out.dump() << std::endl;
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::cerr << "uso: voran-relay-load pairs|rooms --port N …\n";
    return 2;
  }
  Args args;
  for (int i = 2; i < argc; ++i) {
    std::string a = argv[i];
    // An option takes the next word as its value, whatever it is. Other words, and an option
    // standing last, go to rest, which the rooms mode reads as its list of room codes.
    if (a.starts_with("--") && i + 1 < argc) args.flags[a] = argv[++i];
    else args.rest.push_back(a);
  }
  net::io_context io;
  // Without the guard, run() would return at once in threads that start before the first
  // connection is requested.
  auto guard = net::make_work_guard(io);
  std::vector<std::thread> threads;
  for (int i = 0; i < args.get("--threads", 4); ++i) threads.emplace_back([&io] { io.run(); });
  tcp::endpoint endpoint(net::ip::make_address("127.0.0.1"), static_cast<unsigned short>(args.get("--port", 17890)));
  const std::string mode = argv[1];
  // Any mode other than "pairs" runs the rooms test.
  const int status = mode == "pairs" ? run_pairs(args, io, endpoint) : run_rooms(args, io, endpoint);
  // _Exit runs no destructors and need not flush stdio, so the output is flushed first. A normal
  // return would destroy threads that are still joinable, which terminates the program.
  std::fflush(stdout);
  std::_Exit(status);  // leave the sockets to the kernel: the figures are out
}
