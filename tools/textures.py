"""The scene's procedural textures. Every function writes one PNG file."""
import math
import os

from pngkit import clamp8, fbm, normal_map_from_height, value_noise, write_png


def mix(a, b, t):
    return tuple(x + (y - x) * t for x, y in zip(a, b))


def floor_tiles(directory):
    """Two by two stone tiles with grout, and their normal map."""
    size, tile, grout = 256, 128, 5
    color, height = [], []
    for y in range(size):
        for x in range(size):
            u, v = x / size, y / size
            tx, ty = x % tile, y % tile
            edge = min(tx, ty, tile - 1 - tx, tile - 1 - ty)
            n = fbm(u, v, 4, 4, 11)
            vein = abs(math.sin((u * 3.0 + v * 2.0 + n * 2.5) * math.pi * 2.0))
            checker = ((x // tile) + (y // tile)) % 2
            base = mix((0.62, 0.60, 0.56), (0.50, 0.52, 0.56), checker)
            c = mix(base, (0.78, 0.76, 0.72), (1.0 - vein) ** 6 * 0.6)
            c = tuple(k * (0.85 + 0.3 * n) for k in c)
            if edge < grout:
                c = (0.22, 0.21, 0.20)
                h = 0.0
            else:
                h = min(1.0, (edge - grout + 1) / 4.0) * (0.9 + 0.1 * n)
            color.extend((clamp8(c[0]), clamp8(c[1]), clamp8(c[2]), 255))
            height.append(h)
    write_png(os.path.join(directory, "floor_tiles.png"), size, size, color)
    write_png(os.path.join(directory, "floor_tiles_n.png"), size, size,
              normal_map_from_height(size, size, height, 3.0))


def brick(directory):
    """Running-bond brick wall, eight courses per repeat, and its normal map."""
    size, course, length, mortar = 256, 32, 64, 3
    color, height = [], []
    for y in range(size):
        row = y // course
        for x in range(size):
            xs = (x + (length // 2 if row % 2 else 0)) % size
            bx, by = xs % length, y % course
            brick_id = (xs // length) + row * 7
            edge = min(bx, by, length - 1 - bx, course - 1 - by)
            n = fbm(x / size, y / size, 8, 3, 23)
            tone = value_noise(brick_id * 1.7, row * 2.3, 1 << 20, 5)
            c = mix((0.55, 0.24, 0.17), (0.70, 0.38, 0.26), tone)
            c = tuple(k * (0.8 + 0.35 * n) for k in c)
            if edge < mortar:
                c = tuple(k * (0.9 + 0.2 * n) for k in (0.62, 0.60, 0.56))
                h = 0.1 * n
            else:
                h = min(1.0, (edge - mortar + 1) / 3.0) * (0.85 + 0.15 * n)
            color.extend((clamp8(c[0]), clamp8(c[1]), clamp8(c[2]), 255))
            height.append(h)
    write_png(os.path.join(directory, "brick.png"), size, size, color)
    write_png(os.path.join(directory, "brick_n.png"), size, size,
              normal_map_from_height(size, size, height, 2.5))


def plaster(directory):
    size = 128
    px = []
    for y in range(size):
        for x in range(size):
            n = fbm(x / size, y / size, 4, 4, 37)
            c = tuple(k * (0.88 + 0.2 * n) for k in (0.80, 0.78, 0.74))
            px.extend((clamp8(c[0]), clamp8(c[1]), clamp8(c[2]), 255))
    write_png(os.path.join(directory, "plaster.png"), size, size, px)


def wood(directory):
    """Vertical planks with grain (door leaf and door frame)."""
    size, plank = 256, 64
    px = []
    for y in range(size):
        for x in range(size):
            u, v = x / size, y / size
            p = x // plank
            n = fbm(u, v, 4, 4, 41 + p)
            grain = 0.5 + 0.5 * math.sin((u * 40.0 + n * 6.0 + p * 1.3) * math.pi)
            c = mix((0.36, 0.21, 0.11), (0.55, 0.35, 0.19), grain ** 2)
            if x % plank < 2:
                c = tuple(k * 0.45 for k in c)
            px.extend((clamp8(c[0]), clamp8(c[1]), clamp8(c[2]), 255))
    write_png(os.path.join(directory, "wood.png"), size, size, px)


def metal(directory):
    """Brushed dark metal (door handle, lamp housings, loudspeaker trim)."""
    size = 128
    px = []
    for y in range(size):
        for x in range(size):
            streak = value_noise(x / 32.0, y * 1.0, 1 << 20, 53) * 0.6 + fbm(x / size, y / size, 4, 3, 59) * 0.4
            g = 0.42 + 0.16 * streak
            px.extend((clamp8(g), clamp8(g * 1.01), clamp8(g * 1.04), 255))
    write_png(os.path.join(directory, "metal.png"), size, size, px)


def sky(directory):
    """Sky dome seen from below, as an azimuthal projection: the zenith in the centre, the
    horizon on the inscribed circle (radius 0.5), haze at and beyond it. Clouds thin out
    towards the horizon."""
    size = 256
    px = []
    for y in range(size):
        for x in range(size):
            du, dv = (x + 0.5) / size - 0.5, (y + 0.5) / size - 0.5
            r = 2.0 * math.hypot(du, dv)
            haze = (0.50, 0.56, 0.64)
            if r >= 0.95:
                c = haze
            else:
                elevation = (1.0 - r) * math.pi / 2.0
                t = math.sin(elevation)
                base = mix((0.58, 0.68, 0.82), (0.14, 0.30, 0.66), t ** 0.6)
                cloud = fbm(x / size, y / size, 5, 5, 71)
                cover = max(0.0, min(1.0, (cloud - 0.44) * 3.5)) * min(1.0, t * 3.0)
                c = mix(base, (0.86, 0.87, 0.90), cover)
                c = mix(c, haze, max(0.0, (r - 0.8) / 0.15) ** 2)
            px.extend((clamp8(c[0]), clamp8(c[1]), clamp8(c[2]), 255))
    write_png(os.path.join(directory, "sky.png"), size, size, px)


def speaker_front(directory):
    """Loudspeaker front (128 x 256, mapped onto the cabinet's front face): grille cloth
    with a tweeter above a woofer. Also writes the glow mask: the rims of both drivers."""
    w, h = 128, 256
    drivers = [((64, 62), 26), ((64, 170), 50)]  # centre (x, y), radius in pixels
    front, glow = [], []
    for y in range(h):
        for x in range(w):
            weave = 0.08 * ((x % 4 < 2) ^ (y % 4 < 2))
            c = (0.10 + weave, 0.10 + weave, 0.11 + weave)
            g = (0.0, 0.0, 0.0)
            for (cx, cy), r in drivers:
                d = math.hypot(x - cx, y - cy)
                if d < r:
                    cone = 0.16 + 0.10 * math.cos(d / r * math.pi * 3.0)
                    c = (cone, cone, cone * 1.05)
                    if d < r * 0.25:
                        c = (0.28, 0.28, 0.30)
                ring = max(0.0, 1.0 - abs(d - r - 3.0) / 3.5)
                if ring > 0:
                    c = mix(c, (0.6, 0.6, 0.65), ring)
                    g = mix(g, (0.25, 0.85, 1.0), ring)
            front.extend((clamp8(c[0]), clamp8(c[1]), clamp8(c[2]), 255))
            glow.extend((clamp8(g[0]), clamp8(g[1]), clamp8(g[2]), 255))
    write_png(os.path.join(directory, "speaker_front.png"), w, h, front)
    write_png(os.path.join(directory, "speaker_glow.png"), w, h, glow)


def black(directory):
    """Glow mask of the parts of glowing models that do not glow."""
    write_png(os.path.join(directory, "black.png"), 4, 4, [0, 0, 0, 255] * 16)


ALL = [floor_tiles, brick, plaster, wood, metal, sky, speaker_front, black]


def write_all(directory):
    os.makedirs(directory, exist_ok=True)
    for fn in ALL:
        fn(directory)
