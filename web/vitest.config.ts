import { defineConfig } from "vitest/config";

export default defineConfig({
  define: { __TAVRIN_BROWSER_DEV__: "false", __TAVRIN_PAGETEST__: "false" },
  test: { include: ["src/**/*.test.ts"], environment: "node" },
});
