// Colours for the screen: the PC's own palette (the default), or high
// contrast, where every pair of a foreground and a background that differ
// is drawn at a contrast of at least 4.5:1 and a foreground on a background
// of its own colour stays hidden. Contrast is the ratio of relative
// luminances (lighter + 0.05) / (darker + 0.05), from sRGB.

export const MINIMUM_CONTRAST = 4.5;
// A little above the minimum, so that whole-number channels never fall below.
const TARGET = 4.6;

const channel = (value) => {
  const c = value / 255;
  return c <= 0.04045 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4;
};
const channels = (rgb) => [(rgb >> 16) & 0xff, (rgb >> 8) & 0xff, rgb & 0xff];

export function luminance(rgb) {
  const [r, g, b] = channels(rgb).map(channel);
  return 0.2126 * r + 0.7152 * g + 0.0722 * b;
}

export function contrast(first, second) {
  const [a, b] = [luminance(first), luminance(second)];
  return (Math.max(a, b) + 0.05) / (Math.min(a, b) + 0.05);
}

function mix(rgb, toward, share) {
  const [from, to] = [channels(rgb), channels(toward)];
  const [r, g, b] = from.map((value, at) => Math.round(value + (to[at] - value) * share));
  return (r << 16) | (g << 8) | b;
}

// The foreground colour drawn on `background`: itself when it stands out
// enough, else moved toward white or black (whichever stands out more) only
// as far as it needs, so that it keeps as much of its hue as it can.
export function readableOn(foreground, background) {
  if (foreground === background || contrast(foreground, background) >= TARGET) return foreground;
  const extreme = contrast(0xffffff, background) >= contrast(0x000000, background) ? 0xffffff : 0x000000;
  let [low, high] = [0, 1];
  for (let step = 0; step < 20; ++step) {
    const middle = (low + high) / 2;
    if (contrast(mix(foreground, extreme, middle), background) >= TARGET) high = middle;
    else low = middle;
  }
  return mix(foreground, extreme, high);
}

// The colour of each attribute's foreground (the low seven bits: a
// foreground of 16 colours on a background of 8) and of each background.
export function screenColours(palette, highContrast) {
  const foregrounds = [];
  for (let attribute = 0; attribute < 128; ++attribute) {
    const [foreground, background] = [palette[attribute & 0x0f], palette[(attribute >> 4) & 0x07]];
    foregrounds.push(highContrast && (attribute & 0x0f) !== ((attribute >> 4) & 0x07) ?
      readableOn(foreground, background) : foreground);
  }
  return { foregrounds, backgrounds: palette.slice(0, 8) };
}
