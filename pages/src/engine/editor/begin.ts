// Marks where the editor's code begins in the built page: everything from here to the end mark in
// editor/index.ts is cut out when a game page is built from the page.
/*! @ED:home */
export {};
