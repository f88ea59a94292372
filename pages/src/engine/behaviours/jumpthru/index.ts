// The behaviour type; the movement step reads these objects as floors crossed from below.
export { JUMPTHRU } from './type';
