"""The scene's models, in world units (metres): floor at y = 0, the camera flies along x = 0
at eye height 1.5 from z = 0 to z = -12.

  start room:  x -5..5, z 3..-7.01   (pillars at x = +-3.5, z = -1.5 and -5)
  partition:   z -7.21..-7.01 with a doorway x -0.49..0.74, height 2.2
  far room:    x -5..5, z -7.21..-18  (dais with the two loudspeakers around (0, -12))
  walls:       0.2 thick, 4 high, outside those bounds; ceiling slab at y 4..4.2
  sky:         inward-facing sphere of radius 60 around (0, 0, -7.5)
"""
import math

from gltfkit import Material, Mesh, normalize, sub, write_gltf

TEX = "textures/"

BRICK = Material("brick", base_texture=TEX + "brick.png", normal_texture=TEX + "brick_n.png",
                 roughness=0.85)
TILES = Material("floor_tiles", base_texture=TEX + "floor_tiles.png",
                 normal_texture=TEX + "floor_tiles_n.png", roughness=0.35)
PLASTER = Material("plaster", base_texture=TEX + "plaster.png", roughness=0.9)
WOOD = Material("wood", base_texture=TEX + "wood.png", roughness=0.6)
METAL = Material("metal", base_texture=TEX + "metal.png", roughness=0.3, metallic=0.8)
# Parts of glowing models that must not glow carry the black glow mask.
METAL_DARK = Material("metal_no_glow", base_texture=TEX + "metal.png",
                      emissive_texture=TEX + "black.png", roughness=0.3, metallic=0.8)
LENS = Material("lens", base_color=[0.95, 0.95, 0.9, 1.0], roughness=0.1)
SKY = Material("sky", base_texture=TEX + "sky.png", emissive_texture=TEX + "sky.png",
               roughness=1.0)
SPEAKER_FRONT = Material("speaker_front", base_texture=TEX + "speaker_front.png",
                         emissive_texture=TEX + "speaker_glow.png", roughness=0.8)
BULB = Material("bulb", base_color=[1.0, 1.0, 1.0, 1.0], emissive_factor=[1.0, 1.0, 1.0],
                roughness=0.2)

HALL_X = 5.0
FRONT_Z = -18.0
BACK_Z = 3.0
WALL_T = 0.2
HEIGHT = 4.0
PARTITION_Z = (-7.21, -7.01)
DOORWAY_X = (-0.49, 0.74)
DOORWAY_TOP = 2.2
HINGE = (-0.396769, 0.456482, -7.10977)
DOOR_WIDTH = 1.1
SPEAKER_X = 1.3
SPEAKER_Z = -12.0


def scene_base():
    tiles, brick, wood, plaster = Mesh(TILES), Mesh(BRICK), Mesh(WOOD), Mesh(PLASTER)
    tiles.box((-14.0, -0.2, -30.0), (14.0, 0.0, 14.0), tile=2.0)
    # Partition with the doorway: left part, right part, lintel.
    z0, z1 = PARTITION_Z
    brick.box((-HALL_X, 0.0, z0), (DOORWAY_X[0], HEIGHT, z1), tile=2.0)
    brick.box((DOORWAY_X[1], 0.0, z0), (HALL_X, HEIGHT, z1), tile=2.0)
    brick.box((DOORWAY_X[0], DOORWAY_TOP, z0), (DOORWAY_X[1], HEIGHT, z1), tile=2.0)
    # Door frame, standing a little proud of the partition and covering its reveals.
    fz0, fz1 = z0 - 0.04, z1 + 0.04
    wood.box((DOORWAY_X[0] - 0.09, 0.0, fz0), (DOORWAY_X[0], DOORWAY_TOP + 0.09, fz1), tile=1.0)
    wood.box((DOORWAY_X[1], 0.0, fz0), (DOORWAY_X[1] + 0.09, DOORWAY_TOP + 0.09, fz1), tile=1.0)
    wood.box((DOORWAY_X[0], DOORWAY_TOP, fz0), (DOORWAY_X[1], DOORWAY_TOP + 0.09, fz1), tile=1.0)
    # Pillars of the start room.
    for x in (-3.5, 3.5):
        for z in (-1.5, -5.0):
            plaster.box((x - 0.22, 0.0, z - 0.22), (x + 0.22, HEIGHT, z + 0.22), tile=1.5)
            brick.box((x - 0.28, 0.0, z - 0.28), (x + 0.28, 0.45, z + 0.28), tile=2.0)
    # Dais under the loudspeakers.
    wood.box((-2.2, 0.0, SPEAKER_Z - 1.0), (2.2, 0.12, SPEAKER_Z + 1.0), tile=1.0)
    return [tiles, brick, wood, plaster]


SPOTLIGHT_MOUNTS = [(x, z) for x in (-3.0, 3.0) for z in (-15.0, -10.0)]
SPOTLIGHT_Y = 3.0


def ceiling():
    plaster, wood, metal = Mesh(PLASTER), Mesh(WOOD), Mesh(METAL)
    plaster.box((-HALL_X - WALL_T, HEIGHT, FRONT_Z - WALL_T), (HALL_X + WALL_T, HEIGHT + 0.2, BACK_Z + WALL_T),
                tile=2.0)
    for z in (-2.0, -7.11, -12.5):
        wood.box((-HALL_X, HEIGHT - 0.25, z - 0.15), (HALL_X, HEIGHT, z + 0.15), tile=1.0)
    # Hangers above the four spotlights; they end clear of the swinging lamps (whose
    # housings reach about 0.41 from the lamp).
    for x, z in SPOTLIGHT_MOUNTS:
        metal.box((x - 0.015, SPOTLIGHT_Y + 0.45, z - 0.015), (x + 0.015, HEIGHT, z + 0.015), tile=0.5)
        metal.box((x - 0.08, HEIGHT - 0.02, z - 0.08), (x + 0.08, HEIGHT, z + 0.08), tile=0.5)
    return [plaster, wood, metal]


def wall(side):
    m = Mesh(BRICK)
    x0, x1 = -HALL_X - WALL_T, HALL_X + WALL_T
    z0, z1 = FRONT_Z - WALL_T, BACK_Z + WALL_T
    if side == "left":
        m.box((x0, 0.0, z0), (-HALL_X, HEIGHT, z1), tile=2.0)
    elif side == "right":
        m.box((HALL_X, 0.0, z0), (x1, HEIGHT, z1), tile=2.0)
    elif side == "front":
        m.box((-HALL_X, 0.0, z0), (HALL_X, HEIGHT, FRONT_Z), tile=2.0)
    else:
        m.box((-HALL_X, 0.0, BACK_Z), (HALL_X, HEIGHT, z1), tile=2.0)
    return [m]


def door():
    """Origin at the lower hinge; the leaf extends along +x, so a turn about +y by a
    positive angle swings it towards -z, away from a viewer coming from +z."""
    wood, metal = Mesh(WOOD), Mesh(METAL)
    y0 = 0.01 - HINGE[1]
    y1 = DOORWAY_TOP - 0.04 - HINGE[1]
    wood.box((0.0, y0, -0.03), (DOOR_WIDTH, y1, 0.03), tile=DOOR_WIDTH)
    hy = 1.0 - HINGE[1]
    for s in (1.0, -1.0):
        za, zb = sorted((s * 0.03, s * 0.075))
        metal.box((DOOR_WIDTH - 0.12, hy - 0.06, za), (DOOR_WIDTH - 0.08, hy + 0.06, zb), tile=0.5)
        zc, zd = sorted((s * 0.075, s * 0.095))
        metal.box((DOOR_WIDTH - 0.26, hy - 0.015, zc), (DOOR_WIDTH - 0.08, hy + 0.015, zd), tile=0.5)
    return [wood, metal]


def sky():
    """Inward-facing dome mapped by azimuthal projection (see textures.sky): no pinch at the
    zenith, the lower half on the haze ring."""
    m = Mesh(SKY)
    m.uv_sphere((0.0, 0.0, -7.5), 60.0, 32, 16, inward=True)
    centre = (0.0, 0.0, -7.5)
    for k, p in enumerate(m.positions):
        d = normalize(sub(p, centre))
        polar = math.acos(max(-1.0, min(1.0, d[1])))
        r = polar / (math.pi / 2.0)
        if r > 1.0:
            r = 1.0 + (r - 1.0) * 0.03
        a = math.atan2(d[2], d[0])
        if abs(d[1]) > 0.9999:  # the poles: keep the column's azimuth
            a = -2.0 * math.pi * (k % 33) / 32.0
        m.uvs[k] = (0.5 + 0.5 * r * math.cos(a), 0.5 + 0.5 * r * math.sin(a))
    return [m]


def speakers():
    front, cabinet = Mesh(SPEAKER_FRONT), Mesh(METAL_DARK)
    w, h, d = 0.5, 0.9, 0.4
    y0 = 0.12
    for x in (-SPEAKER_X, SPEAKER_X):
        lo = (x - w / 2, y0, SPEAKER_Z - d / 2)
        hi = (x + w / 2, y0 + h, SPEAKER_Z + d / 2)
        cabinet.box(lo, hi, tile=0.5, faces="+x-x+y-y-z")
        # The front (+z) carries the whole speaker image.
        z = hi[2]
        front.quad((lo[0], lo[1], z), (hi[0], lo[1], z), (hi[0], hi[1], z), (lo[0], hi[1], z),
                   (0, 0, 1), [(0, 1), (1, 1), (1, 0), (0, 0)])
    return [front, cabinet]


def spotlight():
    """Lamp at the origin shining along -z; the housing lies behind it (+z)."""
    lens, housing = Mesh(LENS), Mesh(METAL_DARK)
    lens.cylinder_z(0.125, -0.01, 0.0, 24, caps=(True, False))
    housing.cylinder_z(0.125, 0.0, 0.36, 24, caps=(False, True), u_repeat=2.0)
    # Mounting block on top.
    housing.box((-0.04, 0.12, 0.12), (0.04, 0.2, 0.24), tile=0.5)
    return [lens, housing]


def emissive_sphere():
    m = Mesh(BULB)
    m.uv_sphere((0.0, 0.0, 0.0), 1.0, 16, 10)
    return [m]


MODELS = {
    "scene_base": scene_base,
    "ceiling": ceiling,
    "wall_left": lambda: wall("left"),
    "wall_right": lambda: wall("right"),
    "wall_front": lambda: wall("front"),
    "wall_back": lambda: wall("back"),
    "door": door,
    "sky": sky,
    "speakers": speakers,
    "spotlight": spotlight,
    "emissive_sphere": emissive_sphere,
}


def write_all(directory):
    counts = {}
    for name, make in MODELS.items():
        counts[name] = write_gltf(directory, name, make())
    return counts
