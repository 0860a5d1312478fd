// Reading PNG files into RGBA pixels (8-bit grey, RGB and RGBA, with or without
// a palette; not interlaced), and comparing two images, for the browser tests.
import {inflateSync} from "node:zlib";

export function decodePng(buffer) {
  const signature = "89504e470d0a1a0a";
  if (buffer.subarray(0, 8).toString("hex") !== signature) throw new Error("not a PNG");
  let pos = 8, width = 0, height = 0, depth = 0, type = 0, palette = null;
  const data = [];
  while (pos < buffer.length) {
    const length = buffer.readUInt32BE(pos);
    const kind = buffer.toString("ascii", pos + 4, pos + 8);
    const body = buffer.subarray(pos + 8, pos + 8 + length);
    if (kind === "IHDR") {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      depth = body[8];
      type = body[9];
      if (depth !== 8 || body[12] !== 0) throw new Error("only 8-bit, non-interlaced PNGs");
    } else if (kind === "PLTE") {
      palette = body;
    } else if (kind === "IDAT") {
      data.push(body);
    } else if (kind === "IEND") {
      break;
    }
    pos += 12 + length;
  }
  const channels = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}[type];
  const raw = inflateSync(Buffer.concat(data));
  const stride = width * channels;
  const rows = Buffer.alloc(stride * height);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)];
    const src = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    const out = rows.subarray(y * stride, (y + 1) * stride);
    const up = y > 0 ? rows.subarray((y - 1) * stride, y * stride) : Buffer.alloc(stride);
    for (let x = 0; x < stride; ++x) {
      const a = x >= channels ? out[x - channels] : 0;
      const b = up[x];
      const c = x >= channels ? up[x - channels] : 0;
      let v = src[x];
      if (filter === 1) v += a;
      else if (filter === 2) v += b;
      else if (filter === 3) v += (a + b) >> 1;
      else if (filter === 4) {
        const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
        v += pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      out[x] = v & 255;
    }
  }
  const rgba = Buffer.alloc(width * height * 4);
  for (let i = 0; i < width * height; ++i) {
    const s = rows.subarray(i * channels, (i + 1) * channels);
    let px;
    if (type === 0) px = [s[0], s[0], s[0], 255];
    else if (type === 2) px = [s[0], s[1], s[2], 255];
    else if (type === 3) px = [palette[s[0] * 3], palette[s[0] * 3 + 1], palette[s[0] * 3 + 2], 255];
    else if (type === 4) px = [s[0], s[0], s[0], s[1]];
    else px = [s[0], s[1], s[2], s[3]];
    rgba.set(px, i * 4);
  }
  return {width, height, rgba};
}

// The share of pixels (0..1) whose colour differs by more than `threshold` in
// any channel, over images of one size.
export function differingShare(a, b, threshold = 40) {
  if (a.width !== b.width || a.height !== b.height)
    throw new Error(`sizes differ: ${a.width}x${a.height} and ${b.width}x${b.height}`);
  let differing = 0;
  for (let i = 0; i < a.width * a.height; ++i) {
    for (let c = 0; c < 3; ++c) {
      if (Math.abs(a.rgba[i * 4 + c] - b.rgba[i * 4 + c]) > threshold) {
        ++differing;
        break;
      }
    }
  }
  return differing / (a.width * a.height);
}
