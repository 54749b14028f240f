// Measures a rendered page for the faults long content causes: the window or a box that
// scrolls sideways, text that spills out of its box, text cut without an ellipsis or
// without the whole text as a tooltip, and elements wider than their column or outside
// the window. Returns one line per problem, naming the element by its text.

/**
 * `columns`: a selector for the boxes nothing may grow out of (each element is checked
 * against the nearest one it lies in). `controls`: a selector for controls that must lie
 * inside the window whole.
 */
export async function layoutProblems(page, { columns = "main > *", controls = null } = {}) {
  return page.evaluate(
    ({ columns, controls }) => {
      const SLACK = 1;
      const problems = [];
      const fields = new Set(["INPUT", "TEXTAREA", "SELECT", "OPTION", "svg", "path", "IMG"]);
      const describe = (element) => {
        const label = element.getAttribute("aria-label");
        const text = (label ?? element.textContent ?? "").replace(/\s+/g, " ").trim();
        const name = element.tagName.toLowerCase();
        return `<${name}> "${text.length > 48 ? `${text.slice(0, 48)}…` : text}"`;
      };
      const clips = (style) => style.overflowX !== "visible";
      const shown = (element, style) => {
        if (style.display === "none" || style.visibility === "hidden" || Number(style.opacity) === 0) return false;
        const rect = element.getBoundingClientRect();
        return rect.width > 1 && rect.height > 1;
      };
      // The part of an element that can be seen: its box cut by every clipping ancestor below
      // `top` (the column it has to fit, or the whole page).
      const visibleSpan = (element, top = document.body) => {
        const rect = element.getBoundingClientRect();
        let left = rect.left;
        let right = rect.right;
        for (let parent = element.parentElement; parent && parent !== top; parent = parent.parentElement) {
          if (!clips(getComputedStyle(parent))) continue;
          const box = parent.getBoundingClientRect();
          left = Math.max(left, box.left);
          right = Math.min(right, box.right);
        }
        return { left, right };
      };
      // The cut text, or the value it labels ("Evidence: <link>"), is the tooltip of the text or of its box.
      const hasTooltip = (element) => {
        const tip = element.closest("[title]")?.getAttribute("title")?.trim();
        const text = element.textContent.trim();
        return Boolean(tip) && (tip.includes(text) || text.includes(tip));
      };
      const ownText = (element) =>
        [...element.childNodes].some((node) => node.nodeType === Node.TEXT_NODE && node.textContent.trim() !== "");

      const width = document.documentElement.clientWidth;
      if (document.documentElement.scrollWidth > width + SLACK)
        problems.push(`the window scrolls sideways (${document.documentElement.scrollWidth} > ${width})`);

      for (const element of document.body.querySelectorAll("*")) {
        if (fields.has(element.tagName)) continue;
        const style = getComputedStyle(element);
        if (!shown(element, style)) continue;
        const overflowing = element.clientWidth > 0 && element.scrollWidth > element.clientWidth + SLACK;
        if (overflowing && (style.overflowX === "auto" || style.overflowX === "scroll"))
          problems.push(`${describe(element)} scrolls sideways`);
        else if (overflowing && style.overflowX === "visible" && style.display !== "inline")
          problems.push(`${describe(element)} spills out of its box`);
        else if (overflowing && ownText(element)) {
          if (style.textOverflow !== "ellipsis") problems.push(`${describe(element)} is cut without an ellipsis`);
          else if (!hasTooltip(element))
            problems.push(`${describe(element)} is cut without the whole text as a tooltip`);
        }

        const seen = visibleSpan(element);
        if (seen.right - seen.left <= SLACK) continue;
        if (seen.left < -SLACK || seen.right > width + SLACK)
          problems.push(
            `${describe(element)} lies outside the window (${Math.round(seen.left)} to ${Math.round(seen.right)} of ${width})`,
          );
        const column = element.parentElement?.closest(columns);
        if (!column) continue;
        const box = column.getBoundingClientRect();
        const { left, right } = visibleSpan(element, column);
        if (right - left > SLACK && (left < box.left - SLACK || right > box.right + SLACK))
          problems.push(
            `${describe(element)} is wider than its column (${Math.round(left)} to ${Math.round(right)}, column ${Math.round(box.left)} to ${Math.round(box.right)})`,
          );
      }

      if (controls) {
        for (const control of document.querySelectorAll(controls)) {
          const rect = control.getBoundingClientRect();
          if (rect.width === 0) problems.push(`${describe(control)} is not shown`);
          else if (rect.left < -SLACK || rect.right > width + SLACK)
            problems.push(
              `${describe(control)} is not inside the window (${Math.round(rect.left)} to ${Math.round(rect.right)} of ${width})`,
            );
        }
      }
      return [...new Set(problems)];
    },
    { columns, controls },
  );
}

/** The pictures that failed to load and are still shown (the browser's broken-image glyph). */
export async function brokenPictures(page) {
  return page.evaluate(() =>
    [...document.images]
      .filter((image) => image.complete && image.naturalWidth === 0 && image.getClientRects().length > 0)
      .map((image) => image.currentSrc || image.src),
  );
}
