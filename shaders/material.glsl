// Material records of the G-buffer pass (set 1, binding 0).
#ifndef MATERIAL_GLSL
#define MATERIAL_GLSL

// One material as the material buffer holds it: 432 bytes.
struct MaterialGpuData {
    vec4 diffuseColor;
    vec4 ambientColor;
    vec4 specularColor;
    vec4 emissiveColor;
    vec4 transparentColor;
    vec4 reflectiveColor;
    vec4 reservedColor;
    float opacity;
    float bumpScaling;
    float shininess;
    float shininessStrength;
    float refractionIndex;
    float reflectivity;
    float reserved0[6];
    vec4 reserved1[2];
    int textureIndices[12];
    vec4 textureTransforms[12]; // (offset u, offset v, scale u, scale v)
};

layout(set = 1, binding = 0) readonly buffer MaterialBuffer { MaterialGpuData materials[]; };

// Texture slots of a material record.
#define SLOT_DIFFUSE 0
#define SLOT_EMISSIVE 3
#define SLOT_NORMALS 5

#endif
