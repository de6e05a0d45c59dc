"""PNG writing and procedural texture helpers (standard library only, deterministic)."""
import math
import struct
import zlib


def write_png(path, width, height, pixels, channels=4):
    """pixels: flat list of ints 0..255, row by row from the top, `channels` per pixel."""
    raw = bytearray()
    stride = width * channels
    for y in range(height):
        raw.append(0)  # filter type None
        raw.extend(bytes(pixels[y * stride:(y + 1) * stride]))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    color_type = {3: 2, 4: 6}[channels]
    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, color_type, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(bytes(raw), 9))
    png += chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


def hash2(x, y, seed):
    """Deterministic pseudo-random value in [0, 1) for an integer lattice point."""
    h = (x * 374761393 + y * 668265263 + seed * 2246822519) & 0xFFFFFFFF
    h = ((h ^ (h >> 13)) * 1274126177) & 0xFFFFFFFF
    return ((h ^ (h >> 16)) & 0xFFFFFF) / float(0x1000000)


def value_noise(x, y, period, seed):
    """Smooth value noise that tiles with the given integer period."""
    xi, yi = math.floor(x), math.floor(y)
    fx, fy = x - xi, y - yi
    sx, sy = fx * fx * (3 - 2 * fx), fy * fy * (3 - 2 * fy)
    x0, y0 = int(xi) % period, int(yi) % period
    x1, y1 = (x0 + 1) % period, (y0 + 1) % period
    a, b = hash2(x0, y0, seed), hash2(x1, y0, seed)
    c, d = hash2(x0, y1, seed), hash2(x1, y1, seed)
    return (a + (b - a) * sx) * (1 - sy) + (c + (d - c) * sx) * sy


def fbm(u, v, base_period, octaves, seed):
    """Tiling fractal noise in [0, 1) for u, v in [0, 1)."""
    total, amp, norm = 0.0, 1.0, 0.0
    period = base_period
    for o in range(octaves):
        total += amp * value_noise(u * period, v * period, period, seed + o)
        norm += amp
        amp *= 0.5
        period *= 2
    return total / norm


def clamp8(v):
    return max(0, min(255, int(round(v * 255.0))))


def normal_map_from_height(width, height, heights, strength):
    """Tangent-space normal map (OpenGL convention: green points up the image) from a
    height field given row by row from the top; tiles seamlessly."""
    out = []
    for y in range(height):
        for x in range(width):
            hl = heights[y * width + (x - 1) % width]
            hr = heights[y * width + (x + 1) % width]
            hu = heights[((y - 1) % height) * width + x]
            hd = heights[((y + 1) % height) * width + x]
            dx = (hr - hl) * 0.5 * strength
            dy = (hu - hd) * 0.5 * strength
            n = (-dx, -dy, 1.0)
            inv = 1.0 / math.sqrt(n[0] * n[0] + n[1] * n[1] + 1.0)
            out.extend((clamp8(n[0] * inv * 0.5 + 0.5), clamp8(n[1] * inv * 0.5 + 0.5),
                        clamp8(n[2] * inv * 0.5 + 0.5), 255))
    return out
