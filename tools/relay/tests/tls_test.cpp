// voran-relay with --tls-cert/--tls-key on loopback: wss:// clients pair and forward, a plain
// ws:// client on the TLS port fails without harming anyone, and unusable key material stops the
// relay before it listens. The certificate is made by the test itself.
#include <gtest/gtest.h>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <sys/socket.h>

#include <boost/asio/ssl.hpp>
#include <boost/beast/core/buffers_to_string.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>
#include <cstdio>
#include <fstream>
#include <memory>

#include "relay_process.h"
#include "ws_client.h"

namespace voran::relay::testing {
namespace {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace ssl = boost::asio::ssl;

// A self-signed P-256 certificate for 127.0.0.1, written as PEM files.
struct TestCertificate {
  std::string cert_path, key_path;
};

TestCertificate make_certificate(const std::string& dir, const std::string& name) {
  std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(EVP_EC_gen("P-256"), EVP_PKEY_free);
  if (!key) throw std::runtime_error("EVP_EC_gen failed");
  std::unique_ptr<X509, decltype(&X509_free)> cert(X509_new(), X509_free);
  X509_set_version(cert.get(), 2);
  ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), 1);
  X509_gmtime_adj(X509_getm_notBefore(cert.get()), -60);
  X509_gmtime_adj(X509_getm_notAfter(cert.get()), 3600);
  X509_set_pubkey(cert.get(), key.get());
  X509_NAME* subject = X509_get_subject_name(cert.get());
  X509_NAME_add_entry_by_txt(subject, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1,
                             -1, 0);
  X509_set_issuer_name(cert.get(), subject);
  X509V3_CTX ctx;
  X509V3_set_ctx_nodb(&ctx);
  X509V3_set_ctx(&ctx, cert.get(), cert.get(), nullptr, nullptr, 0);
  if (X509_EXTENSION* san = X509V3_EXT_conf_nid(nullptr, &ctx, NID_subject_alt_name, "IP:127.0.0.1")) {
    X509_add_ext(cert.get(), san, -1);
    X509_EXTENSION_free(san);
  }
  if (!X509_sign(cert.get(), key.get(), EVP_sha256())) throw std::runtime_error("X509_sign failed");

  TestCertificate out{dir + "/" + name + ".crt", dir + "/" + name + ".key"};
  std::unique_ptr<FILE, decltype(&fclose)> cert_file(fopen(out.cert_path.c_str(), "w"), fclose);
  std::unique_ptr<FILE, decltype(&fclose)> key_file(fopen(out.key_path.c_str(), "w"), fclose);
  if (!cert_file || !key_file || !PEM_write_X509(cert_file.get(), cert.get()) ||
      !PEM_write_PrivateKey(key_file.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr))
    throw std::runtime_error("cannot write the test certificate");
  return out;
}

// A blocking wss:// client that trusts only the test certificate and checks it names 127.0.0.1.
class WssClient {
 public:
  WssClient(std::uint16_t port, const std::string& trusted_cert) : tls_(ssl::context::tls_client), ws_(io_, tls_) {
    tls_.load_verify_file(trusted_cert);
    // The stream took its settings from the context when it was made: set them on the stream.
    ws_.next_layer().set_verify_mode(ssl::verify_peer);
    ws_.next_layer().set_verify_callback(ssl::host_name_verification("127.0.0.1"));
    auto& socket = beast::get_lowest_layer(ws_);
    socket.connect({net::ip::make_address("127.0.0.1"), port});
    timeval tv{10, 0};
    setsockopt(socket.native_handle(), SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    ws_.next_layer().handshake(ssl::stream_base::client);
    ws_.handshake("127.0.0.1:" + std::to_string(port), "/");
  }

  void send(const json& frame) {
    ws_.text(true);
    ws_.write(net::buffer(frame.dump()));
  }

  json expect(const std::string& type) {
    buffer_.consume(buffer_.size());
    ws_.read(buffer_);
    json frame = json::parse(beast::buffers_to_string(buffer_.data()));
    if (frame.value("t", "") != type) throw std::runtime_error("expected " + type + ", got " + frame.dump());
    return frame;
  }

 private:
  net::io_context io_;
  ssl::context tls_;
  beast::websocket::stream<ssl::stream<net::ip::tcp::socket>> ws_;
  beast::flat_buffer buffer_;
};

class RelayTls : public ::testing::Test {
 protected:
  TempDir dir;
  TestCertificate cert = make_certificate(dir.path(), "relay");
};

TEST_F(RelayTls, WssHostAndGuestPairAndForwardFrames) {
  RelayProcess relay({"--data", dir.path() + "/data", "--tls-cert", cert.cert_path, "--tls-key", cert.key_path});
  WssClient host(relay.port(), cert.cert_path);
  host.send({{"t", "host"}, {"key", "424242"}});
  EXPECT_EQ(host.expect("hosted")["key"], "424242");
  WssClient guest(relay.port(), cert.cert_path);
  guest.send({{"t", "join"}, {"key", "424242"}});
  guest.expect("joined");
  const std::string guest_id = host.expect("peer")["id"];

  guest.send({{"t", "d"}, {"d", {{"op", "draw"}, {"px", {1, 2, 3}}}}});
  json at_host = host.expect("d");
  EXPECT_EQ(at_host["from"], guest_id);
  EXPECT_EQ(at_host["d"], json({{"op", "draw"}, {"px", {1, 2, 3}}}));
  host.send({{"t", "d"}, {"to", guest_id}, {"d", "ok"}});
  EXPECT_EQ(guest.expect("d")["d"], "ok");
}

TEST_F(RelayTls, PlainWebSocketOnTheTlsPortFailsAndOthersCarryOn) {
  RelayProcess relay({"--data", dir.path() + "/data", "--tls-cert", cert.cert_path, "--tls-key", cert.key_path});
  WssClient host(relay.port(), cert.cert_path);
  host.send({{"t", "host"}, {"key", "515151"}});
  host.expect("hosted");

  const auto start = std::chrono::steady_clock::now();
  EXPECT_ANY_THROW(WsClient plain(relay.port(), std::chrono::seconds(5)));
  // Refused at once by the TLS layer, not left to a time-out.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));

  // A client that trusts another certificate does not get through either.
  TestCertificate other = make_certificate(dir.path(), "other");
  EXPECT_ANY_THROW(WssClient(relay.port(), other.cert_path));

  // The host's session is untouched and new wss:// clients still join it.
  WssClient guest(relay.port(), cert.cert_path);
  guest.send({{"t", "join"}, {"key", "515151"}});
  guest.expect("joined");
  host.expect("peer");
  EXPECT_EQ(relay.stop(), 0);
}

TEST_F(RelayTls, UnusableKeyMaterialStopsTheRelayWithItsReason) {
  TestCertificate other = make_certificate(dir.path(), "other");
  const std::string garbage = dir.path() + "/garbage.pem";
  std::ofstream(garbage) << "-----BEGIN PRIVATE KEY-----\nbm90IGEga2V5\n-----END PRIVATE KEY-----\n";
  struct Case {
    std::string cert, key, says;
  } cases[] = {
      {dir.path() + "/missing.crt", cert.key_path, "certificado " + dir.path() + "/missing.crt"},
      {cert.cert_path, dir.path() + "/missing.key", "clave " + dir.path() + "/missing.key"},
      {garbage, cert.key_path, "certificado " + garbage},
      {cert.cert_path, garbage, "clave " + garbage},
      {cert.cert_path, other.key_path, "no corresponde"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cert + " / " + c.key);
    auto result = run_program(relay_binary(), {"--bind", "127.0.0.1", "--port", "0", "--data", dir.path() + "/data",
                                               "--tls-cert", c.cert, "--tls-key", c.key});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out.find("ready"), std::string::npos);
    EXPECT_NE(result.err.find(c.says), std::string::npos) << result.err;
  }
}

}  // namespace
}  // namespace voran::relay::testing
