import { resolve } from "node:path";
import react from "@vitejs/plugin-react";
import tailwindcss from "@tailwindcss/vite";
import { defineConfig } from "vite";

// Three entry pages, one per window. The "pagetest" mode builds the same pages for the
// browser tests: it is the only build in which the web-service address can be replaced.
export default defineConfig(({ command, mode }) => ({
  plugins: [react(), tailwindcss()],
  server: { host: "127.0.0.1", port: 1420, strictPort: true },
  define: {
    __TAVRIN_BROWSER_DEV__: JSON.stringify(command === "serve"),
    __TAVRIN_PAGETEST__: JSON.stringify(mode === "pagetest"),
  },
  build: {
    outDir: mode === "pagetest" ? "dist-pagetest" : "dist",
    emptyOutDir: true,
    target: "es2022",
    modulePreload: { polyfill: false },
    assetsInlineLimit: 0,
    rollupOptions: {
      input: {
        index: resolve(import.meta.dirname, "index.html"),
        overlay: resolve(import.meta.dirname, "overlay.html"),
        panel: resolve(import.meta.dirname, "panel.html"),
      },
      output: {
        chunkFileNames: "assets/shared-[hash].js",
        assetFileNames: (asset) => {
          const name = asset.names[0] ?? "";
          if (/\.woff2?$/.test(name)) return "fonts/[name]-[hash][extname]";
          return name.endsWith(".css") ? "assets/styles-[hash][extname]" : "assets/[name]-[hash][extname]";
        },
      },
    },
  },
}));
