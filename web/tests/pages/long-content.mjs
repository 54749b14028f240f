// The content a real server has, at its longest: each row of the table names one kind of
// long content and puts it into the game data. `longGameData` applies them all.

import { gameData, punishment } from "./dashboard-flows.mjs";
import { SERVERS } from "./flows.mjs";

/** A text of exactly `length` characters made of `word` repeated, with no spaces. */
export const unbroken = (word, length) => word.repeat(Math.ceil(length / word.length)).slice(0, length);
/** A text of exactly `length` characters of words. */
export const words = (length) => unbroken("lorem ipsum dolor sit amet ", length).trimEnd().padEnd(length, "x");

export const NAME_80 = unbroken("Long_Name", 80);
export const DISPLAY_NAME_80 = unbroken("Ð", 40) + unbroken("W", 40);
export const SERVER_NAME_40 = unbroken("LibertyCountyRoleplay", 40);
export const COMMAND_200 = `:pm ${NAME_80} ${unbroken("warned", 200 - 85)}`;
export const REASON_200 = unbroken("Exploiting", 200);

const now = () => Math.floor(Date.now() / 1000);
const name80 = (index) => `${index}_${NAME_80}`.slice(0, 80);

export const LONG_CONTENT = [
  {
    name: "80-character player names",
    apply: (data) => {
      data.snapshot.players[0] = { ...data.snapshot.players[0], username: NAME_80, callsign: unbroken("1A-", 40) };
      data.snapshot.killLogs.push({
        at: now() - 30,
        killer: { username: NAME_80, id: 2001 },
        killed: { username: name80(2), id: 2002 },
      });
      data.snapshot.modCalls.push({
        at: now() - 20,
        caller: { username: NAME_80, id: 2001 },
        moderator: { username: name80(3), id: 2005 },
      });
    },
  },
  {
    name: "80-character display names",
    apply: (data) => {
      data.members["320000000000000002"].displayName = DISPLAY_NAME_80;
      data.members["320000000000000003"].displayName = words(80);
      data.activeShifts[0].type = unbroken("Patrol", 40);
    },
  },
  {
    name: "200-character commands",
    apply: (data) => {
      data.snapshot.commandLogs.push({ at: now() - 10, player: { username: NAME_80, id: 2001 }, command: COMMAND_200 });
      data.snapshot.commandLogs.push({
        at: now() - 12,
        player: { username: "Kestrel_Nine", id: 2001 },
        command: `:m ${words(197)}`,
      });
      data.snapshot.emergencyCalls[0].description = words(200);
    },
  },
  {
    name: "200-character reasons",
    apply: (data) => {
      data.punishments[0] = {
        ...data.punishments[0],
        reason: REASON_200,
        username: NAME_80,
        moderator: NAME_80,
        proof: `https://clips.example/${unbroken("clip", 180)}`,
      };
      data.punishments[1] = {
        ...data.punishments[1],
        reason: words(200),
        proof: `http://clips.example/${unbroken("clip", 180)}`,
      };
    },
  },
  {
    name: "30 players",
    apply: (data) => {
      const teams = ["Police", "Sheriff", "Fire", "DOT", "Civilian", "Jail"];
      for (let index = data.snapshot.players.length; index < 30; index += 1)
        data.snapshot.players.push({
          username: index % 3 === 0 ? name80(index) : `Player_${index}`,
          id: 3000 + index,
          team: teams[index % teams.length],
          callsign: index % 2 ? `C-${index}` : null,
          permission: index % 7 === 0 ? unbroken("Server Administrator ", 40) : "Normal",
          staff: index % 7 === 0,
          location: null,
        });
      data.players = data.snapshot.players;
    },
  },
  {
    name: "50 logs",
    apply: (data) => {
      for (let index = data.punishments.length; index < 50; index += 1)
        data.punishments.push(
          punishment(100 + index, {
            username: index % 4 === 0 ? name80(index) : `Player${index}`,
            reason: index % 5 === 0 ? REASON_200 : words(60),
            type: index % 6 === 0 ? unbroken("Permanent Ban ", 32) : "Warning",
            issuedAt: now() - index * 600,
          }),
        );
      for (let index = 0; index < 50; index += 1)
        data.snapshot.joinLogs.push({
          at: now() - 900 - index * 60,
          player: { username: index % 4 === 0 ? name80(index) : `Joiner${index}`, id: 4000 + index },
          joined: index % 2 === 0,
        });
    },
  },
  {
    name: "a 40-character server name",
    apply: (data) => {
      data.snapshot.status.name = SERVER_NAME_40;
    },
  },
];

export function longGameData() {
  const data = gameData();
  for (const row of LONG_CONTENT) row.apply(data);
  return data;
}

/** The servers with the chosen one's name at 40 characters and a department of 40. */
export const LONG_SERVERS = [
  { ...SERVERS[0], name: SERVER_NAME_40 },
  {
    ...SERVERS[1],
    name: unbroken("LibertyCountyFireAndRescue", 40),
    network: { ...SERVERS[1].network, name: unbroken("LibertyCountyFireDept", 40) },
  },
];

/** The signed-in user with an 80-character display name. */
export const LONG_USER = {
  id: "310000000000000001",
  username: unbroken("mira.k", 32),
  displayName: DISPLAY_NAME_80,
  avatar: null,
};
