// The behaviour type; the movement step reads these objects as slopes for Plataforma.
export { SLOPE } from './type';
