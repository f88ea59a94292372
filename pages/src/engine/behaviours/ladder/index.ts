// The behaviour type; the movement step reads these objects as ladders for Plataforma.
export { LADDER } from './type';
