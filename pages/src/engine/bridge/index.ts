// The launcher bridge's DOM-free core: detection, the file-API request, the File Binding, saving
// and draft recovery. The page wires it to the editor.
export * from './binding';
export * from './detect';
export * from './draft';
export * from './messages';
export * from './request';
export * from './save';
export * from './persistence';
export * from './autosave';
