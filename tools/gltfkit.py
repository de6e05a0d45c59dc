"""Small mesh builder and glTF 2.0 writer (JSON file plus one external .bin buffer).

Meshes are triangle lists with positions, normals and texture coordinates; faces wind
counter-clockwise seen from the side their normal points to, as glTF requires.
Texture coordinates follow glTF's convention: v grows downwards in the image.
"""
import json
import math
import os
import struct


def sub(a, b):
    return (a[0] - b[0], a[1] - b[1], a[2] - b[2])


def add(a, b):
    return (a[0] + b[0], a[1] + b[1], a[2] + b[2])


def scale(a, s):
    return (a[0] * s, a[1] * s, a[2] * s)


def dot(a, b):
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]


def cross(a, b):
    return (a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0])


def normalize(a):
    length = math.sqrt(dot(a, a))
    return scale(a, 1.0 / length)


# For a face normal: (u axis, v-up axis) with u x v_up = normal, so that a normal map's
# tangent frame is right-handed (bitangent = normal x tangent).
FACE_AXES = {
    (0, 0, 1): ((1, 0, 0), (0, 1, 0)),
    (0, 0, -1): ((-1, 0, 0), (0, 1, 0)),
    (1, 0, 0): ((0, 0, -1), (0, 1, 0)),
    (-1, 0, 0): ((0, 0, 1), (0, 1, 0)),
    (0, 1, 0): ((1, 0, 0), (0, 0, -1)),
    (0, -1, 0): ((1, 0, 0), (0, 0, 1)),
}


class Mesh:
    """One material's triangle list."""

    def __init__(self, material):
        self.material = material
        self.positions = []
        self.normals = []
        self.uvs = []
        self.indices = []

    def vertex(self, p, n, uv):
        self.positions.append(tuple(float(c) for c in p))
        self.normals.append(tuple(float(c) for c in n))
        self.uvs.append((float(uv[0]), float(uv[1])))
        return len(self.positions) - 1

    def triangle(self, a, b, c):
        self.indices.extend((a, b, c))

    def quad(self, p0, p1, p2, p3, n, uvs):
        """p0..p3 counter-clockwise seen from the normal's side."""
        i = [self.vertex(p, n, uv) for p, uv in zip((p0, p1, p2, p3), uvs)]
        self.triangle(i[0], i[1], i[2])
        self.triangle(i[0], i[2], i[3])

    def planar_quad(self, corners, n, tile, uv_offset=(0.0, 0.0)):
        """A quad whose texture coordinates come from its position in the plane
        (world-scaled: one texture repeat per `tile` units)."""
        u_axis, v_axis = FACE_AXES[tuple(int(c) for c in n)]
        uvs = []
        for p in corners:
            u = dot(p, u_axis) / tile + uv_offset[0]
            v = -dot(p, v_axis) / tile + uv_offset[1]
            uvs.append((u, v))
        self.quad(*corners, n, uvs)

    def box(self, lo, hi, tile=1.0, faces="+x-x+y-y+z-z", uv_offset=(0.0, 0.0)):
        """Axis-aligned closed box (or a subset of its faces), outward normals."""
        x0, y0, z0 = lo
        x1, y1, z1 = hi
        quads = {
            "+x": ((x1, y0, z1), (x1, y0, z0), (x1, y1, z0), (x1, y1, z1), (1, 0, 0)),
            "-x": ((x0, y0, z0), (x0, y0, z1), (x0, y1, z1), (x0, y1, z0), (-1, 0, 0)),
            "+y": ((x0, y1, z1), (x1, y1, z1), (x1, y1, z0), (x0, y1, z0), (0, 1, 0)),
            "-y": ((x0, y0, z0), (x1, y0, z0), (x1, y0, z1), (x0, y0, z1), (0, -1, 0)),
            "+z": ((x0, y0, z1), (x1, y0, z1), (x1, y1, z1), (x0, y1, z1), (0, 0, 1)),
            "-z": ((x1, y0, z0), (x0, y0, z0), (x0, y1, z0), (x1, y1, z0), (0, 0, -1)),
        }
        for k in range(0, len(faces), 2):
            *corners, n = quads[faces[k:k + 2]]
            self.planar_quad(corners, n, tile, uv_offset)

    def cylinder_z(self, radius, z0, z1, segments, center=(0.0, 0.0), caps=(True, True),
                   u_repeat=1.0, cap_scale=None):
        """Cylinder along z from z0 to z1 (z0 < z1), outward normals; optional caps at z0 (-z)
        and z1 (+z), mapped as discs onto the unit texture square."""
        cx, cy = center
        ring0, ring1 = [], []
        length = z1 - z0
        for j in range(segments + 1):
            a = 2.0 * math.pi * j / segments
            n = (math.cos(a), math.sin(a), 0.0)
            x, y = cx + radius * n[0], cy + radius * n[1]
            # Seen from outside with +z up, the angle grows to the right: u follows it.
            u = u_repeat * j / segments
            ring0.append(self.vertex((x, y, z0), n, (u, 0.0)))
            ring1.append(self.vertex((x, y, z1), n, (u, -length / (2.0 * math.pi * radius / u_repeat))))
        for j in range(segments):
            a0, a1, b0, b1 = ring0[j], ring0[j + 1], ring1[j], ring1[j + 1]
            self.triangle(a0, a1, b1)
            self.triangle(a0, b1, b0)
        cs = cap_scale if cap_scale is not None else 0.5
        for z, n, on in ((z0, (0.0, 0.0, -1.0), caps[0]), (z1, (0.0, 0.0, 1.0), caps[1])):
            if not on:
                continue
            c = self.vertex((cx, cy, z), n, (0.5, 0.5))
            rim = []
            for j in range(segments):
                a = 2.0 * math.pi * j / segments
                ca, sa = math.cos(a), math.sin(a)
                # Disc mapping: image right = u axis of this face, image up = +y.
                ux = ca if n[2] > 0 else -ca
                rim.append(self.vertex((cx + radius * ca, cy + radius * sa, z), n,
                                       (0.5 + cs * ux, 0.5 - cs * sa)))
            for j in range(segments):
                p, q = rim[j], rim[(j + 1) % segments]
                if n[2] > 0:
                    self.triangle(c, p, q)
                else:
                    self.triangle(c, q, p)

    def uv_sphere(self, center, radius, segments, rings, inward=False, u_repeat=1.0):
        """UV sphere; v runs from the top pole (0) to the bottom pole (1). With `inward`
        the normals point to the centre and the faces wind for a viewer inside."""
        grid = []
        for i in range(rings + 1):
            p = math.pi * i / rings
            row = []
            for j in range(segments + 1):
                a = 2.0 * math.pi * j / segments
                d = (math.sin(p) * math.cos(a), math.cos(p), -math.sin(p) * math.sin(a))
                n = scale(d, -1.0) if inward else d
                u = (1.0 - j / segments) * u_repeat if inward else j / segments * u_repeat
                row.append(self.vertex(add(center, scale(d, radius)), n, (u, i / rings)))
            grid.append(row)
        for i in range(rings):
            for j in range(segments):
                a, b = grid[i][j], grid[i][j + 1]
                c, d = grid[i + 1][j], grid[i + 1][j + 1]
                # Outward winding: a (top-left), c (below), d, b seen from outside.
                tris = [(a, c, d), (a, d, b)]
                if i == 0:
                    tris = [(a, c, d)]          # a and b are the top pole
                elif i == rings - 1:
                    tris = [(a, d, b)]          # c and d are the bottom pole
                for t in tris:
                    if inward:
                        self.triangle(t[0], t[2], t[1])
                    else:
                        self.triangle(*t)

    def transformed(self, fn_point, fn_normal):
        for k, p in enumerate(self.positions):
            self.positions[k] = fn_point(p)
            self.normals[k] = fn_normal(self.normals[k])


class Material:
    def __init__(self, name, base_color=None, base_texture=None, normal_texture=None,
                 normal_scale=1.0, emissive_texture=None, emissive_factor=None,
                 roughness=0.7, metallic=0.0):
        self.name = name
        self.base_color = base_color or [1.0, 1.0, 1.0, 1.0]
        self.base_texture = base_texture
        self.normal_texture = normal_texture
        self.normal_scale = normal_scale
        self.emissive_texture = emissive_texture
        self.emissive_factor = emissive_factor
        self.roughness = roughness
        self.metallic = metallic


def write_gltf(directory, name, meshes):
    """Writes NAME.gltf and NAME.bin into `directory`: one node and one glTF mesh
    (with one primitive) per Mesh, all with identity transforms."""
    blob = bytearray()
    buffer_views, accessors = [], []
    images, textures, materials = [], [], []
    image_index, material_index = {}, {}

    def add_view(data, target):
        while len(blob) % 4:
            blob.append(0)
        buffer_views.append({"buffer": 0, "byteOffset": len(blob), "byteLength": len(data),
                             "target": target})
        blob.extend(data)
        return len(buffer_views) - 1

    def add_accessor(view, component, count, kind, lo=None, hi=None):
        acc = {"bufferView": view, "componentType": component, "count": count, "type": kind}
        if lo is not None:
            acc["min"], acc["max"] = lo, hi
        accessors.append(acc)
        return len(accessors) - 1

    def texture_ref(path):
        if path not in image_index:
            images.append({"uri": path})
            textures.append({"sampler": 0, "source": len(images) - 1})
            image_index[path] = len(textures) - 1
        return {"index": image_index[path]}

    def material_ref(m):
        if m.name in material_index:
            return material_index[m.name]
        pbr = {"baseColorFactor": m.base_color, "metallicFactor": m.metallic,
               "roughnessFactor": m.roughness}
        entry = {"name": m.name, "pbrMetallicRoughness": pbr}
        if m.base_texture:
            pbr["baseColorTexture"] = texture_ref(m.base_texture)
        if m.normal_texture:
            entry["normalTexture"] = dict(texture_ref(m.normal_texture), scale=m.normal_scale)
        if m.emissive_texture:
            entry["emissiveTexture"] = texture_ref(m.emissive_texture)
        if m.emissive_factor:
            entry["emissiveFactor"] = m.emissive_factor
        materials.append(entry)
        material_index[m.name] = len(materials) - 1
        return material_index[m.name]

    gl_meshes, nodes = [], []
    for mesh in meshes:
        count = len(mesh.positions)
        pos = b"".join(struct.pack("<3f", *p) for p in mesh.positions)
        nrm = b"".join(struct.pack("<3f", *n) for n in mesh.normals)
        uv = b"".join(struct.pack("<2f", *t) for t in mesh.uvs)
        wide = count > 65535
        idx = struct.pack("<%d%s" % (len(mesh.indices), "I" if wide else "H"), *mesh.indices)
        lo = [min(p[k] for p in mesh.positions) for k in range(3)]
        hi = [max(p[k] for p in mesh.positions) for k in range(3)]
        a_pos = add_accessor(add_view(pos, 34962), 5126, count, "VEC3", lo, hi)
        a_nrm = add_accessor(add_view(nrm, 34962), 5126, count, "VEC3")
        a_uv = add_accessor(add_view(uv, 34962), 5126, count, "VEC2")
        a_idx = add_accessor(add_view(idx, 34963), 5125 if wide else 5123, len(mesh.indices), "SCALAR")
        gl_meshes.append({"name": mesh.material.name, "primitives": [{
            "attributes": {"POSITION": a_pos, "NORMAL": a_nrm, "TEXCOORD_0": a_uv},
            "indices": a_idx, "material": material_ref(mesh.material), "mode": 4}]})
        nodes.append({"name": "%s_%d" % (name, len(nodes)), "mesh": len(gl_meshes) - 1})

    doc = {
        "asset": {"version": "2.0", "generator": "glimmerhold tools/make_assets.py"},
        "scene": 0,
        "scenes": [{"nodes": list(range(len(nodes)))}],
        "nodes": nodes,
        "meshes": gl_meshes,
        "materials": materials,
        "accessors": accessors,
        "bufferViews": buffer_views,
        "buffers": [{"uri": name + ".bin", "byteLength": len(blob)}],
    }
    if textures:
        doc["textures"] = textures
        doc["images"] = images
        # Repeat wrapping, trilinear minification.
        doc["samplers"] = [{"magFilter": 9729, "minFilter": 9987, "wrapS": 10497, "wrapT": 10497}]
    with open(os.path.join(directory, name + ".gltf"), "w") as f:
        json.dump(doc, f, indent=1, sort_keys=True)
        f.write("\n")
    with open(os.path.join(directory, name + ".bin"), "wb") as f:
        f.write(bytes(blob))
    return sum(len(m.indices) // 3 for m in meshes)
