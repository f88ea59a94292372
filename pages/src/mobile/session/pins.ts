// Pins on the Mobile page: the board and the pin makers are shared with the Engine host.
export { MAX_CARDS, PIN_VIBRATION, PinBoard, objectPin, pinFor, pinId, pinTitle, type Pin } from '../../common/workspace/pins';
