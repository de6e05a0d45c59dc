// Shared declarations of the scene and light shaders.

// Camera block at (0, 1): 80 bytes.
struct CameraData {
    vec4 position;       // camera position, w = 1
    mat4 viewProjection; // projection * view
};

// Values of GpuLight.type.
const int LIGHT_TYPE_POINT = 2;
const int LIGHT_TYPE_SPOT = 3;

// One light as the light buffers hold it: 96 bytes, type at byte 80.
struct GpuLight {
    vec4 color;          // rgb = colour * intensity
    vec4 direction;      // xyz = pointing direction, not normalised
    vec4 position;       // xyz = world position
    float cosHalfOuterAngle;
    float cosHalfInnerAngle;
    float falloff;
    float pad0;
    vec3 attenuation;    // constant, linear, quadratic
    float pad1;
    int type;            // LIGHT_TYPE_POINT or LIGHT_TYPE_SPOT
    int pad2;
    int pad3;
    int pad4;
};

// G-buffer layout (written by gbuffer.frag and irrlicht.frag):
//   A1 = (albedo.rgb, specular strength)
//   A2 = (world position, at least 1 where a surface was drawn (surface_tag), 0 for the background)
//   A3 = (unit normal, specular exponent)
//   A5 = (emitted colour, 1): the bright colour that feeds the bloom
struct Surface {
    vec3 albedo;
    float specularStrength;
    vec3 position;
    bool present;
    vec3 normal;
    float specularExponent;
};

Surface unpack_surface(vec4 a1, vec4 a2, vec4 a3)
{
    Surface s;
    s.albedo = a1.rgb;
    s.specularStrength = a1.a;
    s.position = a2.xyz;
    s.present = a2.w > 0.5;
    s.normal = normalize(a3.xyz);
    s.specularExponent = max(a3.w, 1.0);
    return s;
}

float attenuation_at(vec3 att, float d)
{
    return 1.0 / max(att.x + att.y * d + att.z * d * d, 1e-4);
}

// Diffuse plus Blinn-Phong highlight of one light on one surface, before attenuation.
vec3 shade(Surface s, vec3 toLight, vec3 toEye, vec3 lightColor)
{
    float nl = dot(s.normal, toLight);
    if (nl <= 0.0) {
        return vec3(0.0);
    }
    vec3 h = normalize(toLight + toEye);
    float highlight = s.specularStrength * pow(max(dot(s.normal, h), 0.0), s.specularExponent);
    return lightColor * (s.albedo * nl + vec3(highlight));
}

// The values of one light that are the same at every pixel, worked out once per vertex by
// light.vert (light_constants) and handed to the fragment stage as flat inputs.
struct LightConstants {
    vec3 color;          // colour * intensity
    float radius;        // where the light volume ends
    vec3 position;
    float edgeWidth;     // the last fifth of the volume, over which the light fades out
    vec3 attenuation;    // constant, linear, quadratic
    vec3 axis;           // unit pointing direction (spotlights)
    float cosOuter;      // cosine of the half outer cone angle
    float coneWidth;     // cosine difference of the inner and outer cone borders
    float falloff;       // exponent of the cone's shaping
};

// Distance at which the light volume ends: half the distance at which the attenuated
// brightest channel falls to 1/256 (the program scales the volume that way).
float volume_radius(GpuLight light)
{
    float m = max(light.color.r, max(light.color.g, light.color.b));
    vec3 a = light.attenuation;
    if (a.z <= 0.0) {
        return a.y > 0.0 ? max(m * 256.0 - a.x, 0.0) / a.y * 0.5 : 1e30;
    }
    float disc = a.y * a.y - (a.x - m * 256.0) * (a.z * 4.0);
    return disc > 0.0 ? (sqrt(disc) - a.y) / (a.z + a.z) * 0.5 : 0.0;
}

LightConstants light_constants(GpuLight light)
{
    LightConstants c;
    c.color = light.color.rgb;
    c.radius = volume_radius(light);
    c.position = light.position.xyz;
    c.edgeWidth = max(c.radius * 0.2, 1e-4);
    c.attenuation = light.attenuation;
    c.axis = normalize(light.direction.xyz);
    c.cosOuter = light.cosHalfOuterAngle;
    c.coneWidth = max(light.cosHalfInnerAngle - light.cosHalfOuterAngle, 1e-4);
    c.falloff = max(light.falloff, 1e-3);
    return c;
}

// Spot cone: 1 inside the inner cone, 0 outside the outer one, shaped by falloff between.
float spot_cone(LightConstants light, vec3 fromLight)
{
    float c = dot(fromLight, light.axis);
    float t = clamp((c - light.cosOuter) / light.coneWidth, 0.0, 1.0);
    t = t * t * (3.0 - 2.0 * t);
    return pow(t, light.falloff);
}

// Gain on every light's contribution: the scene's light colours peak at 1, and the room
// lights of 0.3 would otherwise leave walls a few metres away nearly black.
const float LIGHT_GAIN = 1.5;

// Unit direction from a surface point to the light, and the distance between them.
void direction_to_light(LightConstants light, vec3 p, out vec3 toLight, out float dist)
{
    vec3 d = light.position - p;
    dist = length(d);
    toLight = d / max(dist, 1e-5);
}

// Point-light contribution at a surface, given its direction and distance to the light:
// attenuation 1 / (c + l*d + q*d*d), faded out over the last fifth of the light volume so that
// its border leaves no seam.
vec3 point_light(LightConstants light, Surface s, vec3 eye, vec3 toLight, float dist)
{
    float edge = clamp((light.radius - dist) / light.edgeWidth, 0.0, 1.0);
    vec3 toEye = normalize(eye - s.position);
    return shade(s, toLight, toEye, light.color) * (attenuation_at(light.attenuation, dist) * edge * LIGHT_GAIN);
}

vec3 point_light(LightConstants light, Surface s, vec3 eye)
{
    vec3 toLight;
    float dist;
    direction_to_light(light, s.position, toLight, dist);
    return point_light(light, s, eye, toLight, dist);
}
