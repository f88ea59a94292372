// Update notice shown inside a product page; grows into window.vUpd.
export {};
