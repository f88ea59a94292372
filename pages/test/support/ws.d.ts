// The `ws` package ships no types; the tests use only its browser-shaped WebSocket class.
declare module 'ws' {
  const WebSocket: new (url: string) => unknown;
  export default WebSocket;
}
