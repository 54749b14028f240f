// The web service's records, with the fields the pages read.

export interface PlayerRef {
  username: string;
  id: string | number | null;
}

export interface PlayerRecord {
  username: string;
  id: string | number | null;
  team?: string | null;
  callsign?: string | null;
  permission?: string | null;
  staff?: boolean;
  location?: { postal?: string | null; street?: string | null } | null;
}

export interface GameSnapshot {
  status?: { name?: string; joinKey?: string } | null;
  players?: PlayerRecord[];
  headshots?: Record<string, string>;
  queue?: unknown[];
  joinLogs?: { at: number; player: PlayerRef; joined: boolean }[];
  killLogs?: { at: number; killer: PlayerRef; killed: PlayerRef }[];
  commandLogs?: { at: number; player: PlayerRef; command: string }[] | null;
  modCalls?: { at: number; caller: PlayerRef; moderator: PlayerRef | null }[];
  emergencyCalls?: { at: number; caller: PlayerRef; number: string | number; description: string }[];
}

export interface PunishmentRecord {
  id: string;
  username: string;
  robloxId: string | null;
  type: string;
  reason: string;
  proof: string | null;
  moderator: string;
  moderatorId: string;
  issuedAt: number;
  temporary: boolean;
  expiresAt: number | null;
  active: boolean;
  liftedEarly: boolean;
  previous: number;
}

export interface NamedType {
  name: string;
}

export interface Playtime {
  totalSeconds: number;
  inServer: boolean;
  liveSeconds: number;
}

export interface ActiveShift {
  id: string;
  userId: string;
  nickname: string;
  type: string;
  onBreak: boolean;
  durationSeconds: number;
}

export interface ShiftRecord {
  id: string;
  active: boolean;
  onBreak: boolean;
  startedAt: number;
  breakSeconds: number;
  addedSeconds: number;
  removedSeconds: number;
  durationSeconds: number;
}

export interface MemberRecord {
  id: string;
  displayName: string;
  avatar: string | null;
}

export interface DiscordUser {
  id: string;
  username: string;
  displayName: string;
  avatar: string | null;
}

export interface SessionRecord {
  user: DiscordUser;
  session?: string;
  expiresAt: number;
  guildId: string | null;
  [field: string]: unknown;
}

export interface ServerRecord {
  id: string;
  name: string;
  icon: string | null;
  tier: "staff" | "admin" | "management" | string;
  network: { role: string; name: string | null; mainGuildId: string } | null;
}

export interface ListPage<T> {
  items: T[];
  page: { hasMore: boolean; cursor: string | null } | null;
}
