// "How long ago" for the card's last-opened line. Each unit is rounded to the nearest whole
// number (a half counts upwards) before it is compared, so 59 min 40 s already reads "hace 1 h".
export function relativeTime(now: number, at: number): string {
  const m = Math.round((now - at) / 60_000);
  if (m < 1) return 'hace un momento';
  if (m < 60) return `hace ${m} min`;
  const h = Math.round(m / 60);
  if (h < 24) return `hace ${h} h`;
  const d = Math.round(h / 24);
  return d === 1 ? 'hace 1 día' : `hace ${d} días`;
}

// Two-digit local hour and minute of a moment, as in "comprobado 09:05".
export function clockTime(at: number): string {
  const t = new Date(at);
  return `${String(t.getHours()).padStart(2, '0')}:${String(t.getMinutes()).padStart(2, '0')}`;
}
