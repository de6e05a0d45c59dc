#!/usr/bin/env python3
"""Reflects every compiled shader program (spirv-cross --reflect) and checks it against the
interface the program's pipelines are built with: stage, vertex inputs, colour outputs,
descriptor sets and bindings with their types and counts, push-constant blocks with their
size and layout, the shared buffer layouts, the specialization constant, and that the
vertex and fragment stages of each pipeline pass the same variables. The SPIR-V itself is
read for the record members each shader reads (uniform blocks, storage-buffer elements,
push-constant blocks): every one must be a named field of the record, at its offset and of
its type, never a padding or reserved word.

Usage: shader_interface_test.py [--spirv-cross PATH] BUILD_SHADER_DIR
Also checks itself: a set of deliberately broken interfaces must each be reported."""
import copy
import json
import os
import struct
import subprocess
import sys

# ---------------------------------------------------------------------------------------
# Shared layouts: the record's fields as (name, member type, byte offset), each of which must be
# present in the reflected struct, and the struct's size (array stride for buffer elements, block
# size for blocks). Bytes outside the named fields are padding; reserved fields (name None) must
# be declared but are never read.

CAMERA = {"size": 80, "members": [("position", "vec4", 0), ("viewProjection", "mat4", 16)]}
GPU_LIGHT = {"size": 96, "members": [("color", "vec4", 0), ("direction", "vec4", 16), ("position", "vec4", 32),
                                     ("cosHalfOuterAngle", "float", 48), ("cosHalfInnerAngle", "float", 52),
                                     ("falloff", "float", 56), ("attenuation", "vec3", 64), ("type", "int", 80)]}
MATERIAL = {"size": 432, "members": [("diffuse colour", "vec4", 0), ("ambient colour", "vec4", 16),
                                     ("specular colour", "vec4", 32), ("emissive colour", "vec4", 48),
                                     ("transparent colour", "vec4", 64), ("reflective colour", "vec4", 80),
                                     (None, "vec4", 96), ("opacity", "float", 112), ("bump scaling", "float", 116),
                                     ("shininess", "float", 120), ("shininess strength", "float", 124),
                                     ("refraction index", "float", 128), ("reflectivity", "float", 132),
                                     ("texture indices", "int[12]", 192), ("texture transforms", "vec4[12]", 240)]}
MATRIX = {"size": 64, "members": []}
BLUR = {"size": 8, "members": [("blurFactor0", "float", 0), ("blurFactor1", "float", 4)]}

MESH_PC = {"size": 128, "members": [("model", "mat4", 0), ("materialIndex", "int", 64),
                                    ("emissiveColor", "vec4", 80)]}
BULB_PC = {"size": 80, "members": [("model", "mat4", 0), ("color", "vec4", 64)]}
VOLUME_PC = {"size": 72, "members": [("model", "mat4", 0), ("lightIndex", "int", 64), ("shadowMapIndex", "int", 68)]}
AMBIENT_PC = {"size": 4, "members": [("ambient", "float", 0)]}


def ubo(s, b, layout):
    return ((s, b), {"kind": "ubo", "layout": layout})


def ssbo(s, b, element, element_type=None):
    return ((s, b), {"kind": "ssbo", "element": element, "element_type": element_type})


def sampler(s, b, type_="sampler2D", count=None):
    return ((s, b), {"kind": "texture", "type": type_, "count": count})


def subpass(k, ms):
    return ((k, k), {"kind": "subpass", "type": "subpassInputMS" if ms else "subpassInput", "index": k})


# The texture array: as long as specialization constant 0, which the program sets to the number of
# textures it loads (its default is checked against the scene elsewhere).
CONSTANT_SIZED_ARRAY = "sized-by-constant"

MESH_INPUTS = {0: "vec3", 1: "vec2", 2: "vec3", 3: "vec3"}
G_OUTPUTS = {0: "vec4", 1: "vec4", 2: "vec4", 3: "vec4"}


def light_frag(ms, spot):
    req = [subpass(0, ms), subpass(1, ms), subpass(2, ms)]
    if spot:
        req += [ssbo(2, 0, MATRIX, "mat4"), sampler(3, 3, "sampler2DArrayShadow")]
    return {"stage": "frag", "outputs": {0: "vec4"}, "required": dict(req),
            "allowed": dict([ubo(0, 1, CAMERA), ssbo(1, 0, GPU_LIGHT)]), "specialization": ms}


def screen_frag(ms):
    return {"stage": "frag", "outputs": {0: "vec4"},
            "required": dict([subpass(0, ms), subpass(1, ms), subpass(2, ms), subpass(3, ms)]),
            "push": AMBIENT_PC, "specialization": ms}


def blur_frag():
    return {"stage": "frag", "outputs": {0: "vec4"},
            "required": dict([ubo(0, 0, BLUR), sampler(0, 1)])}


EXPECTED = {
    "transform_and_pass_pos_nrm_uv.vert": {"stage": "vert", "inputs": MESH_INPUTS, "push": MESH_PC,
                                           "required": dict([ubo(0, 1, CAMERA)]),
                                           "allowed": dict([ssbo(1, 0, MATERIAL)])},
    "gbuffer.frag": {"stage": "frag", "outputs": G_OUTPUTS,
                     "required": dict([sampler(0, 0, "sampler2D", CONSTANT_SIZED_ARRAY)]),
                     "allowed": dict([ubo(0, 1, CAMERA), ssbo(1, 0, MATERIAL)]), "specialization": True},
    "irrlicht.vert": {"stage": "vert", "inputs": MESH_INPUTS, "push": BULB_PC,
                      "required": dict([ubo(0, 1, CAMERA)])},
    "irrlicht.frag": {"stage": "frag", "outputs": G_OUTPUTS},
    "light_stencil.vert": {"stage": "vert", "inputs": {0: "vec3"}, "push": VOLUME_PC,
                           "required": dict([ubo(0, 1, CAMERA)]), "allowed": dict([ssbo(1, 0, GPU_LIGHT)])},
    "light_stencil.frag": {"stage": "frag", "outputs": {0: "vec4"}, "optional_outputs": True},
    "light.vert": {"stage": "vert", "inputs": {0: "vec3"}, "push": VOLUME_PC,
                   "required": dict([ubo(0, 1, CAMERA)]), "allowed": dict([ssbo(1, 0, GPU_LIGHT)])},
    "light.frag": light_frag(False, False),
    "lightMS.frag": light_frag(True, False),
    "spotlight.frag": light_frag(False, True),
    "spotlightMS.frag": light_frag(True, True),
    "screen.vert": {"stage": "vert", "inputs": {}},
    "screen.frag": screen_frag(False),
    "screenMS.frag": screen_frag(True),
    "gaussblur.vert": {"stage": "vert", "inputs": {}},
    "gaussblur_v.frag": blur_frag(),
    "gaussblur_h.frag": blur_frag(),
    "shadow.vert": {"stage": "vert", "inputs": {0: "vec3"}, "push": MESH_PC},
    "shadow.geom": {"stage": "geom", "required": dict([ssbo(0, 0, MATRIX, "mat4")])},
    "composite.vert": {"stage": "vert", "inputs": {}},
    "composite.frag": {"stage": "frag", "outputs": {0: "vec4"},
                       "required": dict([sampler(0, 1), sampler(0, 2)])},
}

# Vertex shader -> fragment shaders it is paired with in a pipeline.
PIPELINE_STAGES = [
    ("transform_and_pass_pos_nrm_uv.vert", ["gbuffer.frag"]),
    ("irrlicht.vert", ["irrlicht.frag"]),
    ("light_stencil.vert", ["light_stencil.frag"]),
    ("light.vert", ["light.frag", "lightMS.frag", "spotlight.frag", "spotlightMS.frag"]),
    ("screen.vert", ["screen.frag", "screenMS.frag"]),
    ("gaussblur.vert", ["gaussblur_v.frag", "gaussblur_h.frag"]),
    ("composite.vert", ["composite.frag"]),
]

SCALAR_SIZE = {"float": 4, "int": 4, "uint": 4, "bool": 4}


# ---------------------------------------------------------------------------------------
# Layout arithmetic on spirv-cross's reflected types.

def type_size(types, member):
    """Size in bytes of one reflected struct member (arrays included)."""
    t = member["type"]
    if member.get("array"):
        count = 1
        for n in member["array"]:
            count *= n
        return member["array_stride"] * count
    if t in types:
        return struct_size(types, types[t])
    if t in SCALAR_SIZE:
        return 4
    if t.startswith(("vec", "ivec", "uvec")):
        return 4 * int(t[-1])
    if t.startswith("mat"):
        cols = int(t[3])
        return member.get("matrix_stride", 16) * cols
    raise ValueError("unknown type " + t)


def struct_size(types, struct):
    last = max(struct["members"], key=lambda m: m.get("offset", 0))
    return last["offset"] + type_size(types, last)


def member_signature(m):
    t = m["type"]
    if m.get("array"):
        t += "".join("[%d]" % n for n in m["array"])
    return t


def flat_members(types, struct, base):
    """(type signature, byte offset) of every member, nested structs opened up."""
    for m in struct["members"]:
        off = base + m.get("offset", 0)
        yield member_signature(m), off
        if m["type"] in types and not m.get("array"):
            yield from flat_members(types, types[m["type"]], off)


def check_layout(errors, where, types, struct, layout, size):
    if size != layout["size"]:
        errors.append("%s: size %d, expected %d" % (where, size, layout["size"]))
    present = set(flat_members(types, struct, 0))
    for _, sig, off in layout["members"]:
        if (sig, off) not in present:
            errors.append("%s: no %s member at byte %d" % (where, sig, off))


# ---------------------------------------------------------------------------------------
# The record members a shader reads, found in its SPIR-V: every access chain and every
# extraction that reaches a member of a uniform block, a storage-buffer element or a
# push-constant block is followed through loads, logical copies and function-local copies to
# the record member it selects.

OP_TYPE_BOOL, OP_TYPE_INT, OP_TYPE_FLOAT, OP_TYPE_VECTOR, OP_TYPE_MATRIX = 20, 21, 22, 23, 24
OP_TYPE_ARRAY, OP_TYPE_RUNTIME_ARRAY, OP_TYPE_STRUCT, OP_TYPE_POINTER = 28, 29, 30, 32
OP_CONSTANT, OP_SPEC_CONSTANT, OP_VARIABLE, OP_LOAD, OP_STORE, OP_COPY_MEMORY = 43, 50, 59, 61, 62, 63
OP_ACCESS_CHAIN, OP_IN_BOUNDS_ACCESS_CHAIN, OP_PTR_ACCESS_CHAIN = 65, 66, 67
OP_DECORATE, OP_MEMBER_DECORATE, OP_COMPOSITE_INSERT, OP_COMPOSITE_EXTRACT, OP_COPY_OBJECT = 71, 72, 82, 81, 83
OP_FUNCTION_CALL, OP_SELECT, OP_PHI, OP_RETURN_VALUE, OP_COPY_LOGICAL = 57, 169, 245, 254, 400
DEC_BINDING, DEC_SET, DEC_OFFSET = 33, 34, 35
SC_UNIFORM, SC_PUSH_CONSTANT, SC_STORAGE_BUFFER, SC_FUNCTION = 2, 9, 12, 7
# Instructions that take a whole composite as an operand: reading one of them is reading every member.
WHOLE_USES = {OP_STORE, OP_COPY_MEMORY, OP_FUNCTION_CALL, OP_SELECT, OP_PHI, OP_RETURN_VALUE, OP_COMPOSITE_INSERT}


def spirv_instructions(path):
    with open(path, "rb") as f:
        data = f.read()
    words = struct.unpack("<%dI" % (len(data) // 4), data)
    if words[0] != 0x07230203:
        raise ValueError("%s is not SPIR-V" % path)
    at = 5
    while at < len(words):
        count, opcode = words[at] >> 16, words[at] & 0xFFFF
        yield opcode, words[at + 1:at + count]
        at += count


def member_reads(path):
    """{resource: {(byte offset, member type)}} of the record members the shader reads, and the
    resources whose records are used whole. A resource is "set,binding" or "push"; offsets are
    from the start of the block, or of the element for a storage buffer's array."""
    types, constants, offsets, sets, bindings = {}, {}, {}, {}, {}
    instructions = list(spirv_instructions(path))
    for op, w in instructions:
        if op in (OP_TYPE_BOOL, OP_TYPE_INT, OP_TYPE_FLOAT, OP_TYPE_VECTOR, OP_TYPE_MATRIX, OP_TYPE_ARRAY,
                  OP_TYPE_RUNTIME_ARRAY, OP_TYPE_STRUCT, OP_TYPE_POINTER):
            types[w[0]] = (op, w[1:])
        elif op in (OP_CONSTANT, OP_SPEC_CONSTANT):
            constants[w[1]] = w[2]
        elif op == OP_MEMBER_DECORATE and w[2] == DEC_OFFSET:
            offsets[(w[0], w[1])] = w[3]
        elif op == OP_DECORATE and w[1] == DEC_SET:
            sets[w[0]] = w[2]
        elif op == OP_DECORATE and w[1] == DEC_BINDING:
            bindings[w[0]] = w[2]

    def signature(t):
        op, w = types[t]
        if op == OP_TYPE_BOOL:
            return "bool"
        if op == OP_TYPE_INT:
            return "int" if w[1] else "uint"
        if op == OP_TYPE_FLOAT:
            return "float"
        if op == OP_TYPE_VECTOR:
            return {"float": "vec", "int": "ivec", "uint": "uvec", "bool": "bvec"}[signature(w[0])] + str(w[1])
        if op == OP_TYPE_MATRIX:
            rows = types[w[0]][1][1]
            return "mat%d" % w[1] if rows == w[1] else "mat%dx%d" % (w[1], rows)
        if op == OP_TYPE_ARRAY:
            return "%s[%d]" % (signature(w[0]), constants.get(w[1], 0))
        if op == OP_TYPE_RUNTIME_ARRAY:
            return signature(w[0]) + "[]"
        return "struct"

    reads, whole = {}, set()
    # id -> (resource, type the id points to or holds, byte offset of that type in the record)
    tracked = {}

    def walk(state, indices):
        """Follows member selections from `state`; returns the state reached, or None once a
        record member is selected (which is then recorded as read)."""
        resource, t, base = state
        for index in indices:
            op, w = types[t]
            if op == OP_TYPE_STRUCT:
                if index is None:
                    raise ValueError("%s: a struct member selected by a variable" % path)
                base += offsets.get((t, index), 0)
                t = w[index]
                member_op = types[t][0]
                element_op = types[types[t][1][0]][0] if member_op in (OP_TYPE_ARRAY, OP_TYPE_RUNTIME_ARRAY) else None
                if member_op != OP_TYPE_STRUCT and element_op != OP_TYPE_STRUCT:
                    if member_op == OP_TYPE_RUNTIME_ARRAY:
                        return None  # a storage buffer of plain elements: no record members
                    reads.setdefault(resource, set()).add((base, signature(t)))
                    return None
            elif op in (OP_TYPE_ARRAY, OP_TYPE_RUNTIME_ARRAY):
                t, base = w[0], 0  # into one element of an array of records
            else:
                return None
        return (resource, t, base)

    def pointee(pointer_type):
        return types[pointer_type][1][1]

    local = {w[1] for op, w in instructions if op == OP_VARIABLE and w[2] == SC_FUNCTION}
    for op, w in instructions:
        if op == OP_VARIABLE and w[2] in (SC_UNIFORM, SC_PUSH_CONSTANT, SC_STORAGE_BUFFER):
            resource = "push" if w[2] == SC_PUSH_CONSTANT else "%d,%d" % (sets.get(w[1], 0), bindings.get(w[1], 0))
            if types[pointee(w[0])][0] == OP_TYPE_STRUCT:
                tracked[w[1]] = (resource, pointee(w[0]), 0)
        elif op in (OP_ACCESS_CHAIN, OP_IN_BOUNDS_ACCESS_CHAIN, OP_PTR_ACCESS_CHAIN) and w[2] in tracked:
            indices = w[4 if op == OP_PTR_ACCESS_CHAIN else 3:]
            reached = walk(tracked[w[2]], [constants.get(i) for i in indices])
            if reached:
                tracked[w[1]] = reached
        elif op in (OP_LOAD, OP_COPY_LOGICAL, OP_COPY_OBJECT) and w[2] in tracked:
            tracked[w[1]] = tracked[w[2]]
        elif op == OP_COMPOSITE_EXTRACT and w[2] in tracked:
            reached = walk(tracked[w[2]], list(w[3:]))
            if reached:
                tracked[w[1]] = reached
        elif op == OP_STORE and w[1] in tracked and w[0] in local and w[0] not in tracked:
            # A copy into a function-local variable: its members are read where that is read.
            tracked[w[0]] = tracked[w[1]]
        elif op in WHOLE_USES:
            operands = w[1:] if op == OP_STORE else w
            whole.update(tracked[o][0] for o in operands if o in tracked)
    return reads, sorted(whole)


# ---------------------------------------------------------------------------------------

def reflect(spirv_cross, path):
    out = subprocess.run([spirv_cross, path, "--reflect"], check=True, capture_output=True, text=True).stdout
    return json.loads(out)


def collect_resources(refl):
    """(set, binding) -> reflected resource with its kind."""
    found = {}
    for kind, key in (("ubo", "ubos"), ("ssbo", "ssbos"), ("texture", "textures"), ("subpass", "subpass_inputs"),
                      ("separate_image", "separate_images"), ("separate_sampler", "separate_samplers"),
                      ("image", "images"), ("acceleration", "acceleration_structures")):
        for r in refl.get(key, []):
            found.setdefault((r.get("set", 0), r.get("binding", 0)), []).append(dict(r, kind=kind))
    return found


def check_resource(errors, name, where, refl, got, want):
    types = refl.get("types", {})
    if got["kind"] != want["kind"]:
        errors.append("%s %s: %s, expected %s" % (name, where, got["kind"], want["kind"]))
        return
    if want["kind"] == "ubo":
        block = types[got["type"]]
        check_layout(errors, "%s %s uniform block" % (name, where), types, block, want["layout"], got["block_size"])
    elif want["kind"] == "ssbo":
        block = types[got["type"]]
        arrays = [m for m in block["members"] if m.get("array") == [0]]
        if len(block["members"]) != 1 or not arrays:
            errors.append("%s %s: storage buffer is not one runtime array" % (name, where))
            return
        element = arrays[0]
        if element["array_stride"] != want["element"]["size"]:
            errors.append("%s %s: element stride %d, expected %d" % (name, where, element["array_stride"],
                                                                     want["element"]["size"]))
        if want.get("element_type"):
            if element["type"] != want["element_type"]:
                errors.append("%s %s: elements are %s, expected %s" % (name, where, element["type"],
                                                                       want["element_type"]))
        elif element["type"] in types:
            check_layout(errors, "%s %s element" % (name, where), types, types[element["type"]], want["element"],
                         element["array_stride"])
    elif want["kind"] == "texture":
        if got["type"] != want["type"]:
            errors.append("%s %s: %s, expected %s" % (name, where, got["type"], want["type"]))
        arr = got.get("array")
        if want["count"] == CONSTANT_SIZED_ARRAY:
            sizes = [c for c in refl.get("specialization_constants", [])
                     if arr and c.get("variable_id") == arr[0] and c["id"] == 0 and c.get("default_value", 0) >= 1]
            if not arr or len(arr) != 1 or got.get("array_size_is_literal") != [False] or not sizes:
                errors.append("%s %s: expected a sampler array as long as specialization constant 0, got %s" % (
                    name, where, arr))
        elif arr:
            errors.append("%s %s: expected a single sampler, got an array %s" % (name, where, arr))
    elif want["kind"] == "subpass":
        if got["type"] != want["type"]:
            errors.append("%s %s: %s, expected %s" % (name, where, got["type"], want["type"]))
        if got.get("input_attachment_index") != want["index"]:
            errors.append("%s %s: input attachment index %s, expected %d" % (
                name, where, got.get("input_attachment_index"), want["index"]))


def signature_size(sig):
    """Bytes of a member of the given type in the records above."""
    if "[" in sig:
        element, count = sig[:-1].split("[")
        return signature_size(element) * int(count or 1)
    if sig.startswith("mat"):
        return 64
    if sig[-1].isdigit():
        return 4 * int(sig[-1])
    return 4


def check_reads(errors, name, refl, want, allowed):
    """Every record member the shader reads is a named field of its record, at its offset and of its type."""
    for resource in refl.get("whole_records", []):
        errors.append("%s: uses the whole record of %s, so which of its members it reads is unknown" % (name,
                                                                                                       resource))
    for resource, reads in sorted(refl.get("member_reads", {}).items()):
        if resource == "push":
            layout, what = want.get("push"), "push-constant block"
        else:
            where = tuple(int(x) for x in resource.split(","))
            res = allowed.get(where, {})
            layout = res.get("layout") if res.get("kind") == "ubo" else (
                res.get("element") if res.get("kind") == "ssbo" and not res.get("element_type") else None)
            what = "record at (%s)" % resource
        if layout is None:
            continue  # an unexpected resource, reported above
        fields = {(sig, off): field for field, sig, off in layout["members"]}
        for off, sig in reads:
            field = fields.get((sig, off))
            if field:
                continue
            inside = [(f, fsig, foff) for f, fsig, foff in layout["members"]
                      if foff <= off < foff + signature_size(fsig) or off <= foff < off + signature_size(sig)]
            detail = "padding" if not inside else "not the field " + " nor ".join(
                "%s (%s at byte %d)" % (f or "reserved", fsig, foff) for f, fsig, foff in inside)
            errors.append("%s: reads a %s at byte %d of its %s, which is %s" % (name, sig, off, what, detail))


def check_shader(name, refl, want):
    errors = []
    modes = [e["mode"] for e in refl.get("entryPoints", []) if e["name"] == "main"]
    if modes != [want["stage"]]:
        errors.append("%s: entry point main of stage %s, expected %s" % (name, modes, want["stage"]))

    if want["stage"] == "vert":
        got = {i["location"]: i["type"] for i in refl.get("inputs", [])}
        if got != want["inputs"]:
            errors.append("%s: vertex inputs %s, expected %s" % (name, got, want["inputs"]))
    if want["stage"] == "frag":
        got = {o["location"]: o["type"] for o in refl.get("outputs", [])}
        expected = want["outputs"]
        if want.get("optional_outputs"):
            if any(k not in expected or expected[k] != v for k, v in got.items()):
                errors.append("%s: colour outputs %s, allowed %s" % (name, got, expected))
        elif got != expected:
            errors.append("%s: colour outputs %s, expected %s" % (name, got, expected))

    found = collect_resources(refl)
    required = want.get("required", {})
    allowed = {**want.get("allowed", {}), **required}
    for where, items in sorted(found.items()):
        if len(items) > 1:
            errors.append("%s: %d resources share set %d, binding %d" % (name, len(items), where[0], where[1]))
        if where not in allowed:
            errors.append("%s: unexpected %s at set %d, binding %d" % (name, items[0]["kind"], where[0], where[1]))
            continue
        check_resource(errors, name, "(%d, %d)" % where, refl, items[0], allowed[where])
    for where in required:
        if where not in found:
            errors.append("%s: missing %s at set %d, binding %d" % (name, required[where]["kind"], where[0], where[1]))

    check_reads(errors, name, refl, want, allowed)

    pcs = refl.get("push_constants", [])
    if "push" in want:
        if len(pcs) != 1:
            errors.append("%s: %d push-constant blocks, expected one" % (name, len(pcs)))
        else:
            types = refl["types"]
            block = types[pcs[0]["type"]]
            check_layout(errors, "%s push-constant block" % name, types, block, want["push"],
                         struct_size(types, block))
            if min(m["offset"] for m in block["members"]) != 0:
                errors.append("%s: push-constant block does not start at offset 0" % name)
    elif pcs:
        errors.append("%s: unexpected push-constant block" % name)

    constants = refl.get("specialization_constants", [])
    if want.get("specialization"):
        if [(s["id"], s["type"]) for s in constants] != [(0, "int")]:
            errors.append("%s: specialization constants %s, expected constant_id 0 of type int" % (name, constants))
    elif constants:
        errors.append("%s: unexpected specialization constants %s" % (name, constants))
    return errors


def check_stage_link(vert, vrefl, frag, frefl):
    """Every fragment input is written by the vertex stage at its location, with its type (the
    vertex stage may write more than one fragment shader of the pipeline family reads)."""
    outs = {o["location"]: o["type"] for o in vrefl.get("outputs", [])}
    ins = {i["location"]: i["type"] for i in frefl.get("inputs", [])}
    unmatched = {loc: t for loc, t in ins.items() if outs.get(loc) != t}
    if unmatched:
        return ["%s -> %s: fragment inputs %s are not vertex outputs (vertex outputs %s)" % (vert, frag, unmatched, outs)]
    return []


def check_all(reflections):
    errors = []
    for name, want in EXPECTED.items():
        if name not in reflections:
            errors.append("%s: missing" % name)
            continue
        errors += check_shader(name, reflections[name], want)
    for extra in sorted(set(reflections) - set(EXPECTED)):
        errors.append("%s: not a shader program the renderer loads" % extra)
    for vert, frags in PIPELINE_STAGES:
        for frag in frags:
            if vert in reflections and frag in reflections:
                errors += check_stage_link(vert, reflections[vert], frag, reflections[frag])
    return errors


# ---------------------------------------------------------------------------------------
# Deliberately broken interfaces, each of which the checks must report.

def first(items, pred):
    return next(x for x in items if pred(x))


def mutate_binding(r):
    first(r["transform_and_pass_pos_nrm_uv.vert"]["ssbos"], lambda s: True)["binding"] = 1


def mutate_set(r):
    first(r["spotlight.frag"]["textures"], lambda s: True)["set"] = 2


def mutate_push_size(r):
    refl = r["transform_and_pass_pos_nrm_uv.vert"]
    block = refl["types"][refl["push_constants"][0]["type"]]
    last = max(block["members"], key=lambda m: m["offset"])
    block["members"].remove(last)


def mutate_light_type_offset(r):
    refl = r["light.vert"]
    for s in refl["ssbos"]:
        element = refl["types"][s["type"]]["members"][0]
        for m in refl["types"][element["type"]]["members"]:
            if m["type"] == "int" and m["offset"] == 80:
                m["offset"] = 76


def mutate_vertex_input(r):
    first(r["irrlicht.vert"]["inputs"], lambda i: i["location"] == 3)["location"] = 4


def mutate_output(r):
    r["gbuffer.frag"]["outputs"].pop()


def mutate_specialization(r):
    r["screenMS.frag"].pop("specialization_constants")


def mutate_specialization_extra(r):
    r["light.frag"]["specialization_constants"] = [{"id": 0, "type": "int"}]


def mutate_subpass_ms(r):
    first(r["lightMS.frag"]["subpass_inputs"], lambda s: True)["type"] = "subpassInput"


def mutate_sampler_kind(r):
    first(r["spotlightMS.frag"]["textures"], lambda s: True)["type"] = "sampler2DArray"


def mutate_array_unsized(r):
    first(r["gbuffer.frag"]["textures"], lambda s: True)["array"] = [0]


def mutate_array_literal(r):
    texture = first(r["gbuffer.frag"]["textures"], lambda s: True)
    texture["array"] = [13]
    texture["array_size_is_literal"] = [True]


def mutate_array_other_constant(r):
    first(r["gbuffer.frag"]["specialization_constants"], lambda c: True)["id"] = 1


def mutate_stage(r):
    r["shadow.geom"]["entryPoints"][0]["mode"] = "vert"


def mutate_link(r):
    r["light.vert"]["outputs"].remove(first(r["light.vert"]["outputs"], lambda o: o["location"] == 1))


def mutate_missing_file(r):
    r.pop("composite.frag")


def mutate_camera_size(r):
    refl = r["light.vert"]
    refl["ubos"][0]["block_size"] = 64


def mutate_material_stride(r):
    refl = r["transform_and_pass_pos_nrm_uv.vert"]
    block = refl["types"][refl["ssbos"][0]["type"]]
    block["members"][0]["array_stride"] = 416


def mutate_read_light_padding(r):
    r["light.vert"]["member_reads"]["1,0"].append((60, "float"))


def mutate_read_across_padding(r):
    r["light.vert"]["member_reads"]["1,0"].append((64, "vec4"))


def mutate_read_push_padding(r):
    r["transform_and_pass_pos_nrm_uv.vert"]["member_reads"]["push"].append((68, "int"))


def mutate_read_reserved(r):
    r["transform_and_pass_pos_nrm_uv.vert"]["member_reads"]["1,0"].append((96, "vec4"))


def mutate_read_camera_as_other_type(r):
    r["light.frag"]["member_reads"]["0,1"] = [(0, "vec3")]


def mutate_whole_record(r):
    r["light.vert"]["whole_records"].append("1,0")


MUTATIONS = [mutate_binding, mutate_set, mutate_push_size, mutate_light_type_offset, mutate_vertex_input,
             mutate_output, mutate_specialization, mutate_specialization_extra, mutate_subpass_ms, mutate_sampler_kind,
             mutate_array_unsized, mutate_array_literal, mutate_array_other_constant, mutate_stage, mutate_link, mutate_missing_file, mutate_camera_size,
             mutate_material_stride, mutate_read_light_padding, mutate_read_across_padding, mutate_read_push_padding,
             mutate_read_reserved, mutate_read_camera_as_other_type, mutate_whole_record]


def main(argv):
    spirv_cross = "spirv-cross"
    args = list(argv)
    if "--spirv-cross" in args:
        i = args.index("--spirv-cross")
        spirv_cross = args[i + 1]
        del args[i:i + 2]
    if len(args) != 1:
        print(__doc__)
        return 2
    directory = args[0]
    reflections = {}
    for f in sorted(os.listdir(directory)):
        if f.endswith(".spv"):
            path = os.path.join(directory, f)
            refl = reflect(spirv_cross, path)
            reads, whole = member_reads(path)
            refl["member_reads"] = {k: sorted(v) for k, v in reads.items()}
            refl["whole_records"] = whole
            reflections[f[:-4]] = refl
    errors = check_all(reflections)
    for e in errors:
        print("FAIL:", e)
    missed = []
    if not errors:
        for mutate in MUTATIONS:
            broken = copy.deepcopy(reflections)
            mutate(broken)
            if not check_all(broken):
                missed.append(mutate.__name__)
        for m in missed:
            print("FAIL: the checks do not notice", m)
    if errors or missed:
        return 1
    print("%d shader programs match their interface; %d broken variants detected" % (len(reflections),
                                                                                     len(MUTATIONS)))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
