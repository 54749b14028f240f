// Steps that several page tests share.
import { eventually } from "./harness.mjs";

export const SERVERS = [
  { id: "900000000000000001", name: "Liberty County RP", icon: null, tier: "admin", network: null },
  {
    id: "900000000000000002",
    name: "Liberty County Fire",
    icon: null,
    tier: "staff",
    network: { role: "department", name: "LC Fire Dept", mainGuildId: "900000000000000001" },
  },
];

/** Signs in through the sign-in screen, the fake browser approval and the return link. */
export async function signIn(h, app, page) {
  await page.getByRole("button", { name: "Continue with Discord" }).click();
  await eventually(() => app.native.opened.length > 0, { message: "the browser to open" });
  const { ticket } = await h.control("approve");
  await app.native.deliver("main", "deep-link://new-url", [`jix://auth?ticket=${ticket}`]);
  await page.getByRole("heading", { name: "Your Servers" }).waitFor();
  return ticket;
}
