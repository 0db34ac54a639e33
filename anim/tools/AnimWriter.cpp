/*
 * Turns keyframe tables into an animation database and writes that as bytes or a file. build makes
 * the header first, then converts node tracks into editor objects, compact tracks or both,
 * followed by the materials, textures, cameras and parameter sets. Every table passes through a
 * curve helper that picks keyed or sampled storage, and samples win when a table holds both.
 * Editor objects end up referenced by their slots alone, while compact tracks are filled in place.
 * The bytes and save overloads that take tables build a temporary database, write it and unlink
 * it.
 */
#include "anim/tools/AnimWriter.h"

#include <cstdio>
#include <memory>

#include "anim/ModelNodeProperty.h"
#include "base/reflection/MemoryStream.h"
#include "base/reflection/Serializer.h"

namespace ixo::writer {

using ov::_sSerial::_sQuaternion;
using ov::_sSerial::_sVector3d;

namespace {

template <typename T>
T* create() {
  // The instance comes from T's own class object, which makes the downcast valid. The caller owns
  // the creation reference. build tests its first two results before the other helpers here use
  // theirs unchecked.
  palvoren::ClassObject* cls = T::getClassObject();
  return cls != nullptr ? static_cast<T*>(cls->_create()) : nullptr;
}

template <typename T>
void fill(palvoren::Vector<T>& out, const std::vector<T>& items) {
  out.setSize(static_cast<s32>(items.size()));
  for (size_t i = 0; i < items.size(); ++i) out[static_cast<s32>(i)] = items[i];
}

// One component with a table is enough: a translation with only y keyed counts as animated.
template <size_t N>
bool anyAnimated(const std::array<Series, N>& series) {
  for (const Series& s : series) {
    if (!s.isEmpty()) return true;
  }
  return false;
}

// ---- editor form

// The editor curve of a table: sampled or keyed floats; null for none.
AnimCurve* editorCurve(const Series& series) {
  // Samples are looked at first, so keys in the same table are dropped.
  if (!series.samples.empty()) {
    auto* curve = create<AnimCurveFloatPlot>();
    fill(curve->_vecVals, series.samples);
    return curve;
  }
  if (!series.keys.empty()) {
    auto* curve = create<AnimCurveFloat>();
    fill(curve->_vecKeys, series.keys);
    // Follows the fill, so the keys are in place when they are noted.
    curve->noteKeys();
    return curve;
  }
  return nullptr;
}

// Gives an animated element one curve slot per table.
void putCurves(SceneElementProperty* element, const Series* series, size_t count) {
  // All slots or none: a node with only its y translation animated still gets ten slots, with slot
  // 1 filled, so a slot's index always names its component.
  bool animated = false;
  for (size_t i = 0; i < count; ++i) animated = animated || !series[i].isEmpty();
  element->_bHasAnim = animated;
  if (!animated) return;
  element->_curveVector.setSize(static_cast<s32>(count));
  for (size_t i = 0; i < count; ++i) {
    if (AnimCurve* curve = editorCurve(series[i])) {
      // The slot takes its own reference before unlink drops the one from creation; the other way
      // round the curve would be gone before it was stored.
      element->_curveVector.set(static_cast<s32>(i), curve);
      curve->unlink();
    }
  }
}

// Stores at an index, so the caller must have sized the vector beforehand. The reference passes to
// the slot as in putCurves.
template <typename T>
void append(palvoren::ObjectVector<T, true>& vec, s32 index, T* element) {
  vec.set(index, element);
  element->unlink();
}

SceneNodeProperty* editorNode(const NodeTrack& track) {
  SceneNodeProperty* node = track.model ? create<ModelNodeProperty>() : create<SceneNodeProperty>();
  node->_name = track.name.c_str();
  node->_translation = track.translation;
  node->_scale = track.scale;
  node->_quaternion = track.rotation;
  // Slots 0-2 translation, 3-6 rotation, 7-9 scale.
  Series slots[10];
  for (size_t i = 0; i < 3; ++i) slots[i] = track.translationKeys[i];
  for (size_t i = 0; i < 4; ++i) slots[3 + i] = track.rotationKeys[i];
  for (size_t i = 0; i < 3; ++i) slots[7 + i] = track.scaleKeys[i];
  putCurves(node, slots, 10);
  // Runs last, when the static rotation and its curve slots 3 to 6 are both set.
  node->noteRotation();
  return node;
}

CameraProperty* editorCamera(const CameraTrack& track) {
  auto* camera = create<CameraProperty>();
  camera->_name = track.name.c_str();
  camera->_position = track.position;
  camera->_upVector = track.upVector;
  camera->_target = track.target;
  camera->_fovY = track.fovY;
  // The camera's table already lies in slot order, so it is handed over without being rearranged.
  putCurves(camera, track.keys.data(), track.keys.size());
  return camera;
}

CustomParameterSetProperty* editorParameters(const ParameterSet& set) {
  auto* property = create<CustomParameterSetProperty>();
  property->_name = set.name.c_str();
  property->_customParameterVector.setSize(static_cast<s32>(set.parameters.size()));
  for (size_t i = 0; i < set.parameters.size(); ++i) {
    auto* parameter = create<CustomParameter>();
    parameter->_name = set.parameters[i].name.c_str();
    parameter->_defaultValue = set.parameters[i].defaultValue;
    // A parameter has a single slot, so the address of its one table serves as an array of length
    // one.
    putCurves(parameter, &set.parameters[i].keys, 1);
    append(property->_customParameterVector, static_cast<s32>(i), parameter);
  }
  return property;
}

// ---- compact form

// A scalar: keyed (1) or sampled (2).
AnimCurvePrimitive* scalarCurve(const Series& series, f32 fallback) {
  // Keys are used only when there are no samples. With neither, the sampled form below holds the
  // fallback as its one value, so the curve is never empty.
  if (series.samples.empty() && !series.keys.empty()) {
    auto* curve = new AnimCurveFloatPrimitive();
    fill(curve->_data, series.keys);
    return curve;
  }
  auto* curve = new AnimCurveFloatPlotPrimitive();
  fill(curve->_data, series.isEmpty() ? std::vector<f32>{fallback} : series.samples);
  return curve;
}

// A 16-bit scalar: keyed (3) or sampled (4).
AnimCurvePrimitive* shortCurve(const Series& series, f32 fallback) {
  if (series.samples.empty() && !series.keys.empty()) {
    auto* curve = new AnimCurveShortPrimitive();
    curve->_data.setSize(static_cast<s32>(series.keys.size()));
    for (size_t i = 0; i < series.keys.size(); ++i) {
      const AnimSplineKey& key = series.keys[i];
      AnimSplineKeyShort& out = curve->_data[static_cast<s32>(i)];
      out._frame = key._frame;
      // Only the value is reduced to 16 bits; frame, slope and attribute are carried over as they
      // are.
      out._value = KeyValueCodec<s16>::encode(key.value());
      out._slope = key._slope;
      out._attribute = key._attribute;
    }
    return curve;
  }
  auto* curve = new AnimCurveShortPlotPrimitive();
  // Both arms of the conditional yield a temporary vector, which the const reference keeps alive
  // to the end of the function.
  const std::vector<f32>& values = series.isEmpty() ? std::vector<f32>{fallback} : series.samples;
  curve->_data.setSize(static_cast<s32>(values.size()));
  for (size_t i = 0; i < values.size(); ++i) curve->_data[static_cast<s32>(i)] = KeyValueCodec<s16>::encode(values[i]);
  return curve;
}

// A key-range curve can hold nothing but keys, so one sampled or empty component sends the whole
// channel to the per-component form.
bool allKeyed(const Series* series, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    if (!series[i].samples.empty() || series[i].keys.empty()) return false;
  }
  return true;
}

AnimCurvePrimitive* vectorCurve(const std::array<Series, 3>& series, const _sVector3d& fallback) {
  // The start of z is the sum of the x and y counts and is stored in 16 bits, hence the limit; the
  // z count does not enter into it.
  if (allKeyed(series.data(), 3) && series[0].keys.size() + series[1].keys.size() <= 0xFFFF) {
    auto* curve = new AnimCurveVec3Primitive();
    std::vector<AnimSplineKey> keys;
    for (const Series& s : series) keys.insert(keys.end(), s.keys.begin(), s.keys.end());
    fill(curve->_data, keys);
    // With 3, 2 and 4 keys, x takes entries 0 to 2, y starts at 3 and z at 5, running to the end
    // at 9.
    curve->_yStart = static_cast<u16>(series[0].keys.size());
    curve->_zStart = static_cast<u16>(series[0].keys.size() + series[1].keys.size());
    return curve;
  }
  auto* curve = new AnimCurveVec3Compound();
  const f32 values[3] = {fallback.x, fallback.y, fallback.z};
  // Each component picks its own storage: with only y keyed, x and z become one-sample curves of
  // their static values.
  for (size_t i = 0; i < 3; ++i) curve->_components[i].reset(scalarCurve(series[i], values[i]));
  return curve;
}

AnimCurvePrimitive* rotationCurve(const std::array<Series, 4>& series, const _sQuaternion& fallback) {
  constexpr size_t kMostKeys = AnimCurveQuaternionPrimitive::_mask;
  // Three counts are packed in ten bits each. The w count is not stored, as its keys are the rest
  // of the array, so it is not tested.
  if (allKeyed(series.data(), 4) && series[0].keys.size() <= kMostKeys && series[1].keys.size() <= kMostKeys &&
      series[2].keys.size() <= kMostKeys) {
    auto* curve = new AnimCurveQuaternionPrimitive();
    Series all;
    for (const Series& s : series) all.keys.insert(all.keys.end(), s.keys.begin(), s.keys.end());
    // The joined table has keys and no samples, so shortCurve must return the keyed type and the
    // cast below holds. The fallback goes unused, and the temporary curve is freed once its data
    // is copied.
    std::unique_ptr<AnimCurvePrimitive> keys(shortCurve(all, 0.0f));
    curve->_data.assign(static_cast<AnimCurveShortPrimitive*>(keys.get())->_data);
    // Counts of 2, 3 and 4 for x, y and z give 2 + 3072 + 4194304 = 4197378.
    curve->_packedCounts = static_cast<u32>(series[0].keys.size() | series[1].keys.size() << 10 |
                                            series[2].keys.size() << 20);
    return curve;
  }
  auto* curve = new AnimCurveQuaternionCompound();
  const f32 values[4] = {fallback.x, fallback.y, fallback.z, fallback.w};
  for (size_t i = 0; i < 4; ++i) curve->_components[i].reset(shortCurve(series[i], values[i]));
  return curve;
}

// The curves of a track's animated channels, in bit order; setting the
// holders at once, since a resize keeps no holder.
struct Channels {
  // Plain pointers that no holder owns until into() stores them, so each set of channels must go
  // into exactly one track.
  std::vector<std::pair<u32, AnimCurvePrimitive*>> curves;
  // Each curve noted as a read one is, so a built database evaluates as a
  // loaded one does.
  void add(u32 bit, AnimCurvePrimitive* curve) {
    curve->noteKeys();
    curves.emplace_back(bit, curve);
  }
  void into(PropertyPrimitive& track) const {
    // Positions follow the order of add, not the bit number: a node with only rotation and scale
    // animated has them at 0 and 1. Callers must therefore add in bit order.
    track._delegaterVector.setSize(static_cast<s32>(curves.size()));
    for (size_t i = 0; i < curves.size(); ++i) {
      track._delegaterVector[static_cast<s32>(i)]._pCurve = curves[i].second;
      track.setFlag(curves[i].first, true);
    }
  }
};

void compactNode(const NodeTrack& in, SceneNodePropertyPrimitive& out) {
  out._name = in.name.c_str();
  out._sameNameIndex = in.sameNameIndex;
  out._translation = in.translation;
  out._scale = in.scale;
  // The static rotation uses the same 16-bit encoding as the curves, whose fallback is passed as
  // floats and encoded there.
  out._quaternion = {KeyValueCodec<s16>::encode(in.rotation.x), KeyValueCodec<s16>::encode(in.rotation.y),
                     KeyValueCodec<s16>::encode(in.rotation.z), KeyValueCodec<s16>::encode(in.rotation.w)};
  Channels channels;
  if (anyAnimated(in.translationKeys)) {
    channels.add(SceneNodePropertyPrimitive::kTranslation, vectorCurve(in.translationKeys, in.translation));
  }
  if (anyAnimated(in.rotationKeys)) {
    channels.add(SceneNodePropertyPrimitive::kQuaternion, rotationCurve(in.rotationKeys, in.rotation));
  }
  if (anyAnimated(in.scaleKeys)) {
    channels.add(SceneNodePropertyPrimitive::kScale, vectorCurve(in.scaleKeys, in.scale));
  }
  channels.into(out);
}

void compactMaterial(const MaterialTrack& in, MaterialColorPropertyPrimitive& out) {
  out._name = in.name.c_str();
  out._alpha = in.alpha;
  // The order here must match MaterialTrack::colors, since one index serves both.
  _sVector3d* colors[4] = {&out._diffuseColor, &out._ambientColor, &out._specularColor, &out._constantColor};
  for (size_t c = 0; c < 4; ++c) *colors[c] = in.colors[c];
  Channels channels;
  if (!in.alphaKeys.isEmpty()) channels.add(MaterialColorPropertyPrimitive::kAlpha, scalarCurve(in.alphaKeys, in.alpha));
  for (u32 c = 0; c < 4; ++c) {
    if (anyAnimated(in.colorKeys[c])) {
      // Relies on the four colour bits following kDiffuse in the same order as the table above.
      channels.add(MaterialColorPropertyPrimitive::kDiffuse + c, vectorCurve(in.colorKeys[c], in.colors[c]));
    }
  }
  channels.into(out);
}

void compactTexture(const TextureTrack& in, TexturePropertyPrimitive& out) {
  out._name = in.name.c_str();
  out._offsetU = in.offsetU;
  out._offsetV = in.offsetV;
  Channels channels;
  if (!in.offsetUKeys.isEmpty()) {
    channels.add(TexturePropertyPrimitive::kOffsetU, scalarCurve(in.offsetUKeys, in.offsetU));
  }
  if (!in.offsetVKeys.isEmpty()) {
    channels.add(TexturePropertyPrimitive::kOffsetV, scalarCurve(in.offsetVKeys, in.offsetV));
  }
  channels.into(out);
}

bool isAnimated(const NodeTrack& n) {
  return anyAnimated(n.translationKeys) || anyAnimated(n.rotationKeys) || anyAnimated(n.scaleKeys);
}

// A missing header or a null name becomes an empty string, so the serializer is never handed a
// null name.
const char* nameOf(AnimDatabase* database) {
  const char* name = database->_pSceneProperty != nullptr ? database->_pSceneProperty->_animationName.c_str() : nullptr;
  return name != nullptr ? name : "";
}

}  // namespace

AnimDatabase* build(const Animation& a) {
  auto* database = create<AnimDatabase>();
  auto* header = create<SceneProperty>();
  // Either creation may fail alone, so whichever object exists is released.
  if (database == nullptr || header == nullptr) {
    if (database != nullptr) database->unlink();
    if (header != nullptr) header->unlink();
    return nullptr;
  }
  header->_frameNumber = a.frames;
  header->_animationName = a.name.c_str();
  header->_sceneNodeNumber = static_cast<s32>(a.nodes.size());
  s32 animatedNodes = 0;
  // Counts tracks, not channels: a node with translation and rotation both animated adds one.
  for (const NodeTrack& n : a.nodes) animatedNodes += isAnimated(n) ? 1 : 0;
  header->_transformAnimationNumber = animatedNodes;
  header->_cameraNumber = static_cast<s32>(a.cameras.size());
  s32 animatedCameras = 0;
  for (const CameraTrack& c : a.cameras) animatedCameras += anyAnimated(c.keys) ? 1 : 0;
  header->_cameraAnimationNumber = animatedCameras;
  header->_customParameterSetNumber = static_cast<u16>(a.parameterSets.size());
  database->_pSceneProperty = header;  // the link takes the creation's reference

  const s32 nodes = static_cast<s32>(a.nodes.size());
  if ((a.form & kEditor) != 0) {
    database->_sceneNodePropertyVector.setSize(nodes);
    for (s32 i = 0; i < nodes; ++i) append(database->_sceneNodePropertyVector, i, editorNode(a.nodes[static_cast<size_t>(i)]));
  }
  if ((a.form & kCompact) != 0) {
    // Sized before any track is filled, because a later resize would lose the curve holders.
    database->_sceneNodePrimitiveVector.setSize(nodes);
    for (s32 i = 0; i < nodes; ++i) compactNode(a.nodes[static_cast<size_t>(i)], database->_sceneNodePrimitiveVector[i]);
  }
  database->_materialColorPrimitiveVector.setSize(static_cast<s32>(a.materials.size()));
  for (size_t i = 0; i < a.materials.size(); ++i) {
    compactMaterial(a.materials[i], database->_materialColorPrimitiveVector[static_cast<s32>(i)]);
  }
  database->_texturePrimitiveVector.setSize(static_cast<s32>(a.textures.size()));
  for (size_t i = 0; i < a.textures.size(); ++i) {
    compactTexture(a.textures[i], database->_texturePrimitiveVector[static_cast<s32>(i)]);
  }
  database->_cameraPropertyVector.setSize(static_cast<s32>(a.cameras.size()));
  for (size_t i = 0; i < a.cameras.size(); ++i) {
    append(database->_cameraPropertyVector, static_cast<s32>(i), editorCamera(a.cameras[i]));
  }
  database->_customParameterSetVector.setSize(static_cast<s32>(a.parameterSets.size()));
  for (size_t i = 0; i < a.parameterSets.size(); ++i) {
    append(database->_customParameterSetVector, static_cast<s32>(i), editorParameters(a.parameterSets[i]));
  }
  return database;
}

std::vector<u8> bytes(AnimDatabase* database, bool bigEndian) {
  if (database == nullptr) return {};
  AnimDatabase::bindExtension();
  palvoren::MemoryStream memory;
  memory.initializeWriteBuffer(0);
  // The path only picks the handler: ".ixo" writes little-endian, ".pvb"
  // big-endian.
  palvoren::Serializer serializer;
  if (!serializer.serialize(database, bigEndian ? "anim.pvb" : "anim.ixo", nameOf(database), &memory)) return {};
  // Copied out because the stream and its buffer end with this function.
  return std::vector<u8>(memory.getWriteData(), memory.getWriteData() + memory.getWriteSize());
}

std::vector<u8> bytes(const Animation& animation, bool bigEndian) {
  AnimDatabase* database = build(animation);
  std::vector<u8> file = bytes(database, bigEndian);
  // The bytes are already a separate copy, so the database can go. A failed build passes through
  // as an empty result.
  if (database != nullptr) database->unlink();
  return file;
}

bool save(AnimDatabase* database, const char* path, bool bigEndian) {
  if (database == nullptr || path == nullptr) return false;
  // The path's extension picks the byte order, so a big-endian file under the caller's own path is
  // made in memory and written by hand below.
  if (!bigEndian) {
    AnimDatabase::bindExtension();
    palvoren::Serializer serializer;
    return serializer.serialize(database, path, nameOf(database));
  }
  const std::vector<u8> file = bytes(database, true);
  // Tested before the file is opened, so a failed serialization leaves an existing file untouched.
  if (file.empty()) return false;
  std::FILE* f = std::fopen(path, "wb");
  bool ok = f != nullptr && std::fwrite(file.data(), 1, file.size(), f) == file.size();
  // fclose stands before ok so that an opened file is closed even after a short write. Its result
  // counts, since buffered data may fail only at this point.
  ok = f != nullptr && std::fclose(f) == 0 && ok;
  return ok;
}

bool save(const Animation& animation, const char* path, bool bigEndian) {
  AnimDatabase* database = build(animation);
  const bool ok = save(database, path, bigEndian);
  if (database != nullptr) database->unlink();
  return ok;
}

}  // namespace ixo::writer
