// "Conexión entre equipos" on the phone: the shared ICE form in a sheet.
import { ICE_TITLE, iceForm } from '../../common/workspace/ice_form';
import { button, h, sheet, toast } from './dom';

export function openIceSettings(): Promise<null> {
  return sheet<null>(ICE_TITLE, (close) => [
    iceForm((t) => toast(t)),
    h('div', { class: 'vm-row end' }, button('Cerrar', () => close(null), 'btn primary')),
  ]);
}
