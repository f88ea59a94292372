// The launcher bridge's DOM-free core: detection, the file-API request, the File Binding, saving
// and draft recovery. The page wires it to the editor.
export * from './binding';
export * from './detect';
export { draftFor, shouldOfferDraft } from './draft';
export * from './messages';
export * from './request';
export * from './save';
export * from './persistence';
export * from './autosave';
export * from './project_store';
export * from './idb_store';
export * from './guards';
export * from './replay_key';
export * from './project_list';
export * from './open_file';
export * from './file_actions';
