import { describe, expect, it } from "vitest";
import { parseAuthLink } from "./auth-link";
import { challengeFor, makeVerifier } from "./pkce";

describe("proof key", () => {
  it("makes a 64-character base64url verifier from 48 random bytes", () => {
    const verifiers = new Set(Array.from({ length: 20 }, () => makeVerifier()));
    expect(verifiers.size).toBe(20);
    for (const verifier of verifiers) expect(verifier).toMatch(/^[A-Za-z0-9_-]{64}$/);
  });

  it("hashes the verifier with SHA-256 into base64url without padding", async () => {
    expect(await challengeFor("dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk")).toBe(
      "E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM",
    );
  });
});

describe("sign-in return link", () => {
  it.each([
    ["jix://auth?ticket=abc", { ticket: "abc" }],
    ["jix://AUTH/?ticket=abc&error=X", { ticket: "abc" }],
    ["jix://auth?error=CANCELLED", { error: "CANCELLED" }],
    ["jix://auth", null],
    ["jix://other?ticket=abc", null],
    ["https://auth/?ticket=abc", null],
    ["jix:auth?ticket=abc", null],
    ["not a url", null],
  ])("reads %s", (link, result) => expect(parseAuthLink(link)).toEqual(result));
});
