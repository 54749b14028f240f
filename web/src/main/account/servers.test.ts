import { describe, expect, it } from "vitest";
import type { ServerRecord } from "../../shared/api/records";
import { groupServers, serverLabel } from "./servers";

const server = (id: string, network: ServerRecord["network"] = null): ServerRecord => ({
  id,
  name: `S${id}`,
  icon: null,
  tier: "staff",
  network,
});

describe("servers", () => {
  it("labels a named department by its network name", () => {
    expect(serverLabel(server("1", { role: "department", name: "Fire Dept", mainGuildId: "0" }))).toBe("Fire Dept");
    expect(serverLabel(server("1", { role: "department", name: null, mainGuildId: "0" }))).toBe("S1");
    expect(serverLabel(server("1", { role: "main", name: "Net", mainGuildId: "1" }))).toBe("S1");
  });

  it("groups departments under their main server and keeps orphans as heads", () => {
    const list = [
      server("d1", { role: "department", name: "D1", mainGuildId: "m" }),
      server("m"),
      server("d2", { role: "department", name: "D2", mainGuildId: "m" }),
      server("orphan", { role: "department", name: "O", mainGuildId: "missing" }),
      server("solo"),
    ];
    expect(groupServers(list).map((group) => [group.head.id, group.departments.map((d) => d.id)])).toEqual([
      ["m", ["d1", "d2"]],
      ["orphan", []],
      ["solo", []],
    ]);
  });
});
