import { describe, expect, it } from "vitest";
import type { PresenceUpdate } from "../native/records";
import { PresenceSender, wantedActivity, type PresenceInput } from "./presence-activity";

const server = { id: "111", name: "River City", icon: "abc" };
const base: PresenceInput = {
  richPresence: true,
  hideServer: false,
  server,
  shift: { onBreak: false },
  joinKey: "rivercity",
};

describe("wanted activity", () => {
  it.each<[string, Partial<PresenceInput>, PresenceUpdate | null]>([
    ["presence off", { richPresence: false }, null],
    [
      "no server",
      { server: null },
      { name: "Tavrin", details: "Scrolling the Dashboard", smallImage: null, joinCode: null },
    ],
    [
      "no shift",
      { shift: null },
      { name: "Tavrin", details: "Scrolling the Dashboard", smallImage: null, joinCode: null },
    ],
    [
      "on a break",
      { shift: { onBreak: true } },
      { name: "Tavrin", details: "Scrolling the Dashboard", smallImage: null, joinCode: null },
    ],
    [
      "hidden server",
      { hideServer: true },
      { name: "Tavrin", details: "Moderating with Jix", smallImage: null, joinCode: null },
    ],
    [
      "on duty",
      {},
      {
        name: "River City with Jix",
        details: "On Duty",
        smallImage: "https://cdn.discordapp.com/icons/111/abc.png?size=256",
        joinCode: "rivercity",
      },
    ],
    [
      "on duty without icon or key",
      { server: { ...server, icon: null }, joinKey: null },
      { name: "River City with Jix", details: "On Duty", smallImage: null, joinCode: null },
    ],
  ])("%s", (_name, change, wanted) => expect(wantedActivity({ ...base, ...change })).toEqual(wanted));
});

describe("presence sender", () => {
  it("sends only changes and clears once", () => {
    const calls: string[] = [];
    const sender = new PresenceSender({
      set: (update) => calls.push(`set ${update.details}`),
      clear: () => calls.push("clear"),
    });
    sender.update(null);
    sender.update(null);
    sender.update(wantedActivity({ ...base, shift: null }));
    sender.update(wantedActivity({ ...base, shift: null }));
    sender.update(wantedActivity(base));
    sender.update(wantedActivity({ ...base, hideServer: true }));
    sender.update(null);
    sender.update(wantedActivity({ ...base, hideServer: true }));
    expect(calls).toEqual([
      "clear",
      "set Scrolling the Dashboard",
      "set On Duty",
      "set Moderating with Jix",
      "clear",
      "set Moderating with Jix",
    ]);
  });
});
