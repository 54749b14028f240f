// Labels and grouping of the user's servers.

import type { ServerRecord } from "../../shared/api/records";

export function serverLabel(server: ServerRecord): string {
  if (server.network?.role === "department" && server.network.name) return server.network.name;
  return server.name;
}

export interface ServerGroup {
  head: ServerRecord;
  departments: ServerRecord[];
}

export function groupServers(servers: ServerRecord[]): ServerGroup[] {
  const ids = new Set(servers.map((server) => server.id));
  const isDepartmentOfListed = (server: ServerRecord) =>
    server.network?.role === "department" &&
    ids.has(server.network.mainGuildId) &&
    server.network.mainGuildId !== server.id;
  return servers
    .filter((server) => !isDepartmentOfListed(server))
    .map((head) => ({
      head,
      departments: servers.filter(
        (server) =>
          server.network?.role === "department" && server.network.mainGuildId === head.id && server.id !== head.id,
      ),
    }));
}
