// Lint of the pages: the recommended JavaScript and TypeScript rules, the rules of hooks, and
// the boundaries between the pages' folders: `shared` imports none of the pages, and no page
// imports another.

import js from "@eslint/js";
import { defineConfig } from "eslint/config";
import reactHooks from "eslint-plugin-react-hooks";
import globals from "globals";
import tseslint from "typescript-eslint";

const PAGES = ["main", "overlay", "panel"];

/** Refuses imports that reach into any of `folders` (a path segment of that exact name). */
function noImportsFrom(folders, message) {
  return {
    "no-restricted-imports": ["error", { patterns: [{ regex: `(^|/)(${folders.join("|")})(/|$)`, message }] }],
  };
}

export default defineConfig(
  { ignores: ["dist/", "dist-pagetest/"] },
  js.configs.recommended,
  tseslint.configs.recommended,
  {
    rules: {
      // Leaving a field out of a copy by destructuring it away is how the pages drop one.
      "@typescript-eslint/no-unused-vars": ["error", { ignoreRestSiblings: true }],
    },
  },
  {
    files: ["**/*.{ts,tsx}"],
    // The type checker already knows every global; this rule does not read types.
    rules: { "no-undef": "off" },
  },
  {
    files: ["src/**/*.{ts,tsx}"],
    languageOptions: { globals: globals.browser },
    plugins: { "react-hooks": reactHooks },
    rules: {
      ...reactHooks.configs.recommended.rules,
      "react-hooks/exhaustive-deps": ["error", { additionalHooks: "^useSubscription$" }],
      // Rules written for code the React compiler memoizes; the pages are not compiled by it, and
      // they read refs while rendering, set state from effects and keep the latest value in a
      // ref on purpose: following them would change when the pages render and what they show.
      "react-hooks/refs": "off",
      "react-hooks/set-state-in-effect": "off",
      "react-hooks/immutability": "off",
    },
  },
  {
    // Node scripts; the page tests also hold functions that run in the browser's page.
    files: ["tests/**/*.{js,mjs}", "tools/**/*.{js,mjs}", "*.config.{js,ts}"],
    languageOptions: { globals: { ...globals.node, ...globals.browser } },
  },
  {
    files: ["src/shared/**"],
    rules: noImportsFrom(PAGES, "shared code serves every page and imports none of them"),
  },
  ...PAGES.map((page) => ({
    files: [`src/${page}/**`],
    rules: noImportsFrom(
      PAGES.filter((other) => other !== page),
      `the ${page} page imports no other page; move what both use to src/shared`,
    ),
  })),
);
