// Renders the logo art to public/icon.png (512 px) and public/iconDecorated.png (1600 px).
// Run by hand after changing the art: node tools/render-icons.mjs
import { join } from "node:path";
import { chromium } from "playwright-core";

const mark = `
  <defs>
    <linearGradient id="face" x1="0" y1="0" x2="0" y2="1">
      <stop offset="0" stop-color="#fafafa"/><stop offset="1" stop-color="#cfcfd4"/>
    </linearGradient>
  </defs>
  <rect x="24" y="24" width="464" height="464" rx="112" fill="#121212"/>
  <rect x="24.5" y="24.5" width="463" height="463" rx="111.5" fill="none" stroke="#ffffff26"/>
  <g fill="none" stroke="url(#face)" stroke-width="34" stroke-linecap="round" stroke-linejoin="round">
    <path d="M132 196v-38a26 26 0 0 1 26-26h38"/>
    <path d="M316 132h38a26 26 0 0 1 26 26v38"/>
    <path d="M380 316v38a26 26 0 0 1-26 26h-38"/>
    <path d="M196 380h-38a26 26 0 0 1-26-26v-38"/>
  </g>
  <path d="M196 206h120M256 206v112" fill="none" stroke="url(#face)" stroke-width="38" stroke-linecap="round"/>
`;

const icon = `<svg xmlns="http://www.w3.org/2000/svg" width="512" height="512" viewBox="0 0 512 512">${mark}</svg>`;

const decorated = `<svg xmlns="http://www.w3.org/2000/svg" width="1600" height="1600" viewBox="0 0 1600 1600">
  <defs>
    <radialGradient id="glow" cx="0.5" cy="0.5" r="0.5">
      <stop offset="0" stop-color="#7cb4ff" stop-opacity="0.22"/><stop offset="0.55" stop-color="#a78bfa" stop-opacity="0.08"/>
      <stop offset="1" stop-color="#0a0a0a" stop-opacity="0"/>
    </radialGradient>
  </defs>
  <rect width="1600" height="1600" fill="#0e0e0e"/>
  <circle cx="800" cy="800" r="760" fill="url(#glow)"/>
  <g fill="none" stroke="#ffffff" stroke-opacity="0.06" stroke-width="3">
    <circle cx="800" cy="800" r="420"/><circle cx="800" cy="800" r="560"/><circle cx="800" cy="800" r="700"/>
  </g>
  <g transform="translate(544 544)">${mark}</g>
</svg>`;

const browser = await chromium.launch({
  executablePath: "/usr/bin/chromium",
  args: ["--no-sandbox", "--disable-gpu", "--no-first-run"],
});
try {
  const page = await browser.newPage();
  for (const [svg, size, file] of [
    [icon, 512, "icon.png"],
    [decorated, 1600, "iconDecorated.png"],
  ]) {
    await page.setViewportSize({ width: size, height: size });
    await page.setContent(`<html><body style="margin:0;background:transparent">${svg}</body></html>`);
    await page.screenshot({ path: join(import.meta.dirname, "..", "public", file), omitBackground: true });
  }
} finally {
  await browser.close();
}
