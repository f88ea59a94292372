// Style rules of the notice elements, added to the product page at start.
export const NOTICE_CSS = `
#vugreen{position:fixed;inset:0;z-index:2147483000;display:flex;flex-direction:column;align-items:center;justify-content:center;
 background:radial-gradient(circle at 50% 45%,#3ecf8e 0%,#1f8f5f 45%,#0b3b28 100%);color:#fff;font:600 16px "Segoe UI",system-ui,sans-serif;
 animation:vufade 2.6s ease-in-out forwards;cursor:pointer}
#vugreen .vur{position:absolute;width:140px;height:140px;border:3px solid rgba(255,255,255,.8);border-radius:50%;animation:vuring 1.6s ease-out forwards}
#vugreen .vur.b{animation-delay:.35s;opacity:0}
#vugreen .vud{width:110px;height:110px;border-radius:50%;background:#fff;display:grid;place-items:center;color:#1f8f5f;font-size:62px;font-weight:700;position:relative}
#vugreen .vut{margin-top:22px;font-size:28px;font-weight:700}
#vugreen .vus{margin-top:6px;opacity:.9}
@keyframes vufade{0%{opacity:0}15%{opacity:1}80%{opacity:1}100%{opacity:0}}
@keyframes vuring{0%{transform:scale(.6);opacity:.9}100%{transform:scale(2.6);opacity:0}}
#vupback{position:fixed;inset:0;z-index:2147482000;background:rgba(0,0,0,.55);display:grid;place-items:center}
#vupmodal{background:#161824;color:#eceef6;border:2px solid #3ecf8e;border-radius:14px;padding:22px;width:min(440px,92vw);
 font:14px "Segoe UI",system-ui,sans-serif;box-shadow:0 20px 60px rgba(0,0,0,.5)}
#vupmodal .vuh{display:flex;align-items:center;gap:12px;margin-bottom:12px}
#vupmodal .vui{width:36px;height:36px;border-radius:50%;background:#3ecf8e;color:#0c0d14;display:grid;place-items:center;font-size:18px;font-weight:700}
#vupmodal p{line-height:1.5;margin:0 0 8px}
#vupmodal small{color:#8b90a8;display:block;margin-bottom:16px}
#vupmodal .vua{display:flex;justify-content:flex-end;gap:8px}
#vupmodal button,#vupbar button{font:inherit;cursor:pointer;border-radius:8px;padding:7px 14px;border:1px solid #3ecf8e}
#vupmodal .vuok{background:#3ecf8e;color:#0c0d14;font-weight:600}
#vupmodal .vure{background:transparent;color:#eceef6}
#vupill{position:fixed;right:18px;bottom:18px;z-index:2147481000;background:#3ecf8e;color:#0c0d14;border:0;border-radius:999px;
 padding:10px 16px;font:600 13px "Segoe UI",system-ui,sans-serif;cursor:pointer;box-shadow:0 6px 20px rgba(0,0,0,.35)}
#vupbar{position:fixed;left:0;right:0;top:0;z-index:2147481000;background:#3ecf8e;color:#0c0d14;display:flex;align-items:center;gap:10px;
 padding:10px 14px;font:600 13px "Segoe UI",system-ui,sans-serif;flex-wrap:wrap}
#vupbar span{flex:1;min-width:180px}
#vupbar button{background:#0c0d14;color:#fff;border-color:#0c0d14}
#vupbar button.vul{background:transparent;color:#0c0d14}
`;
