// Vertex stage inputs of a light volume draw: the volume mesh's positions, the camera, and the
// push constants (the volume's model matrix, the light's index and its shadow-map index, -1 for
// none): 72 bytes.
layout(location = 0) in vec3 inPosition;

layout(set = 0, binding = 1) uniform CameraUniforms { CameraData camera; };

layout(push_constant) uniform LightVolumePushConstants {
    mat4 model;
    int lightIndex;
    int shadowMapIndex;
} pc;

// Clip-space position of the current volume vertex.
vec4 volume_clip_position()
{
    return camera.viewProjection * (pc.model * vec4(inPosition, 1.0));
}
