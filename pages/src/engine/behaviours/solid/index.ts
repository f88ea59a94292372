// The behaviour type; the movement step reads these objects as solid walls and floors.
export { SOLID } from './type';
