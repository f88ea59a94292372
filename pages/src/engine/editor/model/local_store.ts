// The Local Project Store lives with the launcher bridge (inside the launcher it holds the drafts
// of project files); the editor reaches it through these names.
export { STORE_KEY, ProjectStore, thumbKey, type KeyValue, type KeyStore, type StoredEntry } from '../../bridge';
