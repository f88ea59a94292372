// Hosting live sessions from the Engine: the session over the relay, roles and permissions, the
// review of guests' changes and the journal.
export { HostSession, type HostDeps, type HostGuest, NOT_ACCEPTING, WRONG_KEY, NEW_KEY_AFTER_GUESSES, HOST_REJECTED, GONE_REQUEST, BAD_ROLE } from './host_session';
export { ROLES, DOMAIN_NAMES, can, currentMember, permissionsOf, rolesOf, roleNames, setRoles } from './permissions';
export { drawSessionKey, idBase, memberForGuest, ensureGroup, ensureWorkspace } from './members';
export { reviewOperation, entityRule, type Review } from './review';
export { writeJournal, type JournalEntry } from './journal';
export { addMember, removeMember, setMemberRoles, setPermission, createGroup, invite, passwordMatches, LAST_OWNER, PERMISSION_NAMES, type AdminContext, type Invitation } from './member_admin';
export { memberRows, type MemberRow, type PermissionCell } from './member_rows';
export { HostPins, PIN_NOBODY, PIN_EMPTY, hostPinTargets, type PinTarget } from './host_pins';
export { type GuestLink, type DirectAnswer, type DirectAnswerer } from './guest_link';
export { StreamPlayHost, type ViewerPeer, type ViewerPeerFactory } from './stream_play';
export { NO_DIRECT } from './host_session';
