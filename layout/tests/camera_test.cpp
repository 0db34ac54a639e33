// Layout cameras: the camera records of resource files (class, library,
// defaults, files) and the QvCamera built from them on real scene managers
// (perspective and orthographic set-up, the default manager's borrowed
// camera, Destroy), its roll and target rules.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "base/reflection/Serializer.h"
#include "engine/database/tests/ClassTable.h"
#include "layout/Vud/FenwirthCameraResource.h"
#include "layout/kernel/FnkDataFormat.h"
#include "layout/tests/RenderFixtures.h"
#include "layout/tools/FnkLayoutWriter.h"

namespace camera_test {

namespace {

using fenwirth_vud::FenwirthCameraResource;
using ov::_sSerial::_sVector3d;
using rendertest::RenderSuite;

// Builds the record through its class object's factory, as a loader would, so it arrives holding
// one reference. The caller must either drop that with unlink or hand the record to a QvCamera,
// which takes the reference over without adding one.
FenwirthCameraResource* makeResource() {
  return static_cast<FenwirthCameraResource*>(FenwirthCameraResource::getClassObject()->_create());
}

// Compares the eleven fields exactly, floats included. That suits a record that was stored and
// read back, since its values are copied bit for bit and not recomputed. The reference count is
// left out.
bool sameRecord(const FenwirthCameraResource& a, const FenwirthCameraResource& b) {
  return a._cameraID == b._cameraID && a._position == b._position && a._target == b._target &&
         a._upVector == b._upVector && a._fFovY == b._fFovY && a._fAspect == b._fAspect && a._fNear == b._fNear &&
         a._fFar == b._fFar && a._bPerspective == b._bPerspective && a._width == b._width && a._height == b._height;
}

TEST(CameraRecords, ANewRecordHoldsTheDefaults) {
  FenwirthCameraResource* r = makeResource();
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->getRefCount(), 1);
  EXPECT_EQ(r->_cameraID, 0);
  EXPECT_EQ(r->_position, _sVector3d::zero);
  EXPECT_EQ(r->_target, _sVector3d::zero);
  EXPECT_EQ(r->_upVector, _sVector3d::zero);
  EXPECT_EQ(r->_fFovY, 0.0f);
  EXPECT_EQ(r->_fAspect, 0.0f);
  // The two clip distances and the perspective flag are the non-zero defaults. The camera set-up
  // tests below leave the clip distances alone and expect 1 and 1000 to turn up in the engine
  // camera.
  EXPECT_EQ(r->_fNear, 1.0f);
  EXPECT_EQ(r->_fFar, 1000.0f);
  EXPECT_TRUE(r->_bPerspective);
  EXPECT_EQ(r->_width, 0u);
  EXPECT_EQ(r->_height, 0u);
  // This gives up the sole reference, so r must not be touched afterwards.
  r->unlink();
}

TEST(CameraRecords, ClassLibraryAndFieldsInRegistrationOrder) {
  const palvoren::ClassObject* cls = FenwirthCameraResource::getClassObject();
  ASSERT_NE(cls, nullptr);
  EXPECT_STREQ(cls->getClassName(), "fenwirth_vud::FenwirthCameraResource");
  EXPECT_STREQ(cls->getSuperClass()->getClassName(), "palvoren::Object");
  EXPECT_EQ(cls->getLibrary(), fenwirth_vud::Libfenwirth_vud::getLibrary());
  EXPECT_TRUE(cls->isConcrete());
  EXPECT_EQ(cls->getClassRequirement(), 1);
  const palvoren::LibraryBase* library = fenwirth_vud::Libfenwirth_vud::getLibrary();
  EXPECT_STREQ(library->getLibraryName(), "fenwirth_vud");
  EXPECT_EQ(library->getVersion(), 1002);
  // The library is at version 1002 and accepts a closed range that ends at its own version: 1000
  // to 1002 pass, while 999 below and 1003 above are refused.
  for (auto [version, accepted] : {std::pair{999, false}, {1000, true}, {1001, true}, {1002, true}, {1003, false}}) {
    EXPECT_EQ(library->testVersion(version), accepted) << version;
  }

  // name | type name as the field keeps it | storage size
  struct Row {
    const char* name;
    const char* type;
    int storage;
  };
  const Row rows[] = {
      {"_cameraID", "u8", 1},  {"_position", "_sVector3d", 12}, {"_target", "_sVector3d", 12},
      {"_upVector", "_sVector3d", 12}, {"_fFovY", "f32", 4},    {"_fAspect", "f32", 4},
      {"_fNear", "f32", 4},    {"_fFar", "f32", 4},              {"_width", "u32", 4},
      {"_height", "u32", 4},   {"_bPerspective", "bool", 1},
  };
  // The field list is walked in step with the rows, so a field that is registered in another order
  // fails here even if its name, type and size are right.
  const palvoren::FieldObject* f = cls->getFirstField();
  for (const Row& row : rows) {
    // A list that is too short must stop the test here, because the next lines read through f.
    ASSERT_NE(f, nullptr) << row.name;
    EXPECT_STREQ(f->getFieldName(), row.name);
    EXPECT_STREQ(f->getTypeName(), row.type) << row.name;
    EXPECT_EQ(f->getFieldRequirement(), 1) << row.name;
    // A field object has a class of its own, named after the field: _fFar gives
    // "fenwirth_vud::_fFarField". The std::string on the right makes this a comparison of text and
    // not of pointers.
    EXPECT_EQ(f->getClass()->getClassName(), "fenwirth_vud::" + std::string(row.name) + "Field");
    EXPECT_EQ(f->getClass()->getLibrary(), library);
    f = f->getNext();
  }
  // After the last row the list must be at its end. This catches a field that was added to the
  // class but not to the table.
  EXPECT_EQ(f, nullptr);

  // The written file's class table: the same fields in the same order.
  FenwirthCameraResource* r = makeResource();
  // The chunk is a separate vector of bytes, so the record can be released before its class table
  // is read.
  const std::vector<u8> chunk = fnkwriter::cameraChunk(r, "cam");
  r->unlink();
  recordtest::ClassTableReader reader(chunk);
  const std::vector<recordtest::ClassEntry> classes = reader.classes();
  const recordtest::ClassEntry* entry = nullptr;
  // The table is searched by name, so the test does not depend on where the class stands among the
  // entries. The pointer stays valid because classes is not changed afterwards.
  for (const recordtest::ClassEntry& c : classes) {
    if (c.name == "fenwirth_vud::FenwirthCameraResource") entry = &c;
  }
  ASSERT_NE(entry, nullptr);
  // The counts must agree before the loop uses one index for both lists.
  ASSERT_EQ(entry->fields.size(), std::size(rows));
  for (size_t i = 0; i < std::size(rows); ++i) {
    EXPECT_EQ(entry->fields[i].name, rows[i].name);
    EXPECT_EQ(entry->fields[i].storageSize, rows[i].storage) << rows[i].name;
  }
}

TEST(CameraRecords, AWrittenRecordReadsBackEqualFromALayoutResourceSlot) {
  FenwirthCameraResource* r = makeResource();
  // From here on each field gets a value other than its default, so a field lost in writing or
  // reading shows up as a difference in sameRecord.
  r->_cameraID = 3;
  r->_position = {0, 0, 665.1f};
  r->_target = {1, -2, 3};
  r->_upVector = {0, 1, 0};
  r->_fFovY = 45;
  r->_fAspect = 1.5f;
  r->_fNear = 0.5f;
  r->_fFar = 5000;
  r->_bPerspective = false;
  r->_width = 640;
  r->_height = 480;
  fnkwriter::FnrDescription fnr;
  // The 12 is the slot's virtual resource id, which FnkGetVirtualResourceId has to give back
  // below.
  fnr.slots.push_back({true, 12, fnkwriter::cameraChunk(r, "hud_camera")});
  std::string error;
  std::vector<u8> image = fnkwriter::writeFnr(fnr, &error);
  ASSERT_FALSE(image.empty()) << error;
  // Solving rewrites offset fields in place and reads 32-bit words, so the image is copied into a
  // vector of u32. The extra word makes room for a remainder when the size is not a multiple of
  // four.
  std::vector<u32> words(image.size() / 4 + 1);
  std::memcpy(words.data(), image.data(), image.size());
  _fnrHeader* header = FnkSolveChunkFNRS(reinterpret_cast<ZvChunk*>(words.data()), image.size());
  ASSERT_NE(header, nullptr);
  EXPECT_EQ(FnkGetVirtualResourceId(header, 0), 12u);
  const u8* chunk = FnkGetResourceData(header, 0);
  ASSERT_NE(chunk, nullptr);
  // The chunk pointer reaches into words, and the length comes from the resource itself. A length
  // of zero would leave the serializer nothing to read.
  const u32 size = static_cast<u32>(FnkResourceChunkLength(chunk, image.size()));
  ASSERT_NE(size, 0u);

  palvoren::Serializer serializer;
  // The header-only pass yields the database and its name without the record. The record itself
  // comes from the second call on the same bytes.
  palvoren::ObjectDatabase* db = serializer.deserializeFromMemoryHeaderOnly(chunk, size, palvoren::Serializer::BUFFER_TYPE_DETECT);
  ASSERT_NE(db, nullptr);
  EXPECT_STREQ(db->_strName.c_str(), "hud_camera");
  palvoren::Object* back = serializer.deserializeFromMemory(chunk, size, palvoren::Serializer::BUFFER_TYPE_DETECT);
  // The cast gives a typed view of the same object, so read holds no reference of its own and the
  // single unlink on back releases both names.
  auto* read = FenwirthCameraResource::dynamicCast(back);
  ASSERT_NE(read, nullptr);
  EXPECT_TRUE(sameRecord(*read, *r));
  back->unlink();
  r->unlink();
}

// Cameras on real managers: 8 the default, 2 another layer reached through
// camera id 3.
class Cameras : public RenderSuite {
 protected:
  // The managers and environments are made anew for each test. The environment for layer is tied
  // to camera id 3, so a resource with id 3 gets a camera on that manager, while id 8 leads to
  // main.
  void SetUp() override {
    RenderSuite::SetUp();
    main = manager(8);
    layer = manager(2);
    mainEnv = QvEnv::createQvEnv(main, true, 0);
    layerEnv = QvEnv::createQvEnv(layer, false, 3);
  }
  // A resource of camera id `id` at (0, 0, 665.1) looking at the origin, fov
  // 45, reference size 640 x 480.
  static FenwirthCameraResource* resource(u8 id) {
    FenwirthCameraResource* r = makeResource();
    r->_cameraID = id;
    r->_position = {0, 0, 665.1f};
    r->_fFovY = 45;
    // An aspect of 7 fits neither the viewport nor the reference size. If it reached the engine
    // camera, the aspect check in PerspectiveSetUp would fail.
    r->_fAspect = 7;
    r->_width = 640;
    r->_height = 480;
    return r;
  }
  ov::_sSceneManager* main = nullptr;
  ov::_sSceneManager* layer = nullptr;
  QvEnv* mainEnv = nullptr;
  QvEnv* layerEnv = nullptr;
};

TEST_F(Cameras, PerspectiveSetUp) {
  // The viewport has to be set before a camera is built, because the constructor takes the aspect
  // and the per-pixel field of view from it.
  layer->setViewport(0, 0, 2048, 768);
  // auto per pixel | reference size | fov
  struct Row {
    bool autoPerPixel;
    u32 width, height;
    float z;
    float fov;
  };
  // The stored 45 degrees are 0.7853982 radians. With auto per pixel on and a reference size
  // unlike the viewport, the angle is the one at which the viewport's height fills the view at the
  // eye's distance: 2 * atan(384 / 665.1) = 1.0472074. A reference size equal to the viewport
  // keeps the stored angle.
  const Row rows[] = {
      {false, 640, 480, 665.1f, 0.7853982f},
      {true, 640, 480, 665.1f, 1.0472074f},
      {true, 2048, 768, 665.1f, 0.7853982f},
      {true, 640, 480, 0.0f, 0.7853982f},   // at the plane: the stored fov
      {true, 640, 480, -10.0f, 0.7853982f},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << row.autoPerPixel << " " << row.width << " z " << row.z);
    layerEnv->_autoPerPixel = row.autoPerPixel ? 1 : 0;
    FenwirthCameraResource* r = resource(3);
    r->_width = row.width;
    r->_height = row.height;
    r->_position.z = row.z;
    auto* camera = new QvCamera(r);
    ASSERT_NE(camera->_pCamera, nullptr);
    EXPECT_NE(camera->_pCamera, layer->getAttachedCamera()) << "a camera of its own";
    EXPECT_NEAR(camera->_pCamera->fFovY, row.fov, 1e-6f);
    // This is the viewport's 2048 / 768. The reference size would give 1.3333 and the record 7.
    EXPECT_FLOAT_EQ(camera->_pCamera->fAspect, 2.6666667f);
    EXPECT_EQ(camera->_pCamera->eProjKind, ov::_sCamera::PROJ_PERSPECTIVE);
    EXPECT_EQ(camera->_pCamera->fNear, 1.0f);
    EXPECT_EQ(camera->_pCamera->fFar, 1000.0f);
    // At z 0 the eye sits on its target, and at -10 the origin lies on the other side, so the view
    // along negative z is checked for positive z alone.
    if (row.z > 0) {
      EXPECT_EQ(camera->_pCamera->vDirection, _sVector3d(0, 0, -1));
    }
    camera->Destroy();
  }
}

TEST_F(Cameras, OrthographicSetUp) {
  layer->setViewport(0, 0, 2048, 768);
  ov::_sCamera reference;
  // The first pair is half the viewport's height, 768 / 2, and the second half its width, 2048 /
  // 2. The last two values are the record's default clip distances.
  reference.setOrtho(-384, 384, -1024, 1024, 1, 1000);
  for (bool autoPerPixel : {false, true}) {
    SCOPED_TRACE(autoPerPixel);
    layerEnv->_autoPerPixel = autoPerPixel ? 1 : 0;
    FenwirthCameraResource* r = resource(3);
    r->_bPerspective = false;
    auto* camera = new QvCamera(r);
    ASSERT_NE(camera->_pCamera, nullptr);
    EXPECT_EQ(camera->_pCamera->mtxProj, reference.mtxProj);
    EXPECT_EQ(camera->_pCamera->eProjKind, ov::_sCamera::PROJ_ORTHO);
    // The reference size does not enter the projection. It goes to the manager as the orthographic
    // scale, which is switched on just when auto per pixel is off.
    EXPECT_EQ(layer->ulOrthoScaleWidth, 640u);
    EXPECT_EQ(layer->ulOrthoScaleHeight, 480u);
    EXPECT_EQ(layer->isEnableOrthoScale(), !autoPerPixel);
    camera->Destroy();
  }
}

TEST_F(Cameras, TheDefaultManagersCameraIsBorrowed) {
  ov::_sCamera* attached = main->getAttachedCamera();
  // This has to be a copy: attached points at the very object that the new QvCamera could write
  // to.
  const ov::_sCamera before = *attached;
  FenwirthCameraResource* r = resource(8);  // camera id 8 maps to the default manager
  // An orthographic record would change the projection visibly if the borrowed camera were set up
  // from it.
  r->_bPerspective = false;
  auto* camera = new QvCamera(r);
  EXPECT_EQ(camera->_pCamera, attached);
  EXPECT_EQ(attached->mtxProj, before.mtxProj);
  EXPECT_EQ(attached->vPosition, before.vPosition);
  EXPECT_EQ(attached->fFovY, before.fFovY);
  mainEnv->registCamera("main", camera);
  // Neither the constructor nor the registration adds a reference. The count must be read before
  // Destroy, after which r is no longer the test's to use.
  EXPECT_EQ(r->getRefCount(), 1);
  camera->Destroy();
  // The object is still readable here, since Destroy puts off its deletion until later calls of
  // DeleteCheck.
  EXPECT_EQ(camera->_pResource, nullptr);
  EXPECT_EQ(main->getAttachedCamera(), attached) << "left alone";
  EXPECT_EQ(mainEnv->getCamera("main"), nullptr);
}

TEST_F(Cameras, DestroyDeletesTheOwnCameraAtOnceAndTheObjectTwoChecksLater) {
  auto* camera = new QvCamera(resource(3));
  layerEnv->registCamera("layer", camera);
  EXPECT_EQ(layer->getAttachedCamera(), camera->_pCamera) << "selected and attached";
  camera->Destroy();
  EXPECT_EQ(camera->_pCamera, nullptr);
  EXPECT_EQ(layer->getAttachedCamera(), nullptr) << "no manager keeps a deleted camera";
  EXPECT_EQ(layerEnv->getCamera("layer"), nullptr);
  EXPECT_EQ(layerEnv->_cameraCount, 0);
  // The first check leaves the object on the list and the second takes it off. Only the pointer is
  // compared here. Index 0 and the final count of zero also require that no other object is
  // waiting on the list.
  QvContainer::DeleteCheck();
  EXPECT_EQ(QvContainer::_ppDestroyList[0], camera);
  QvContainer::DeleteCheck();
  EXPECT_EQ(QvContainer::getDeleteListCount(), 0u);
}

TEST_F(Cameras, CameraIdsWithoutAManagerBuildNoEngineCamera) {
  QvEnv::_cameraID2SceneManIDTable[9] = 30;  // no manager 30
  for (u8 id : {u8{48}, u8{200}, u8{9}}) {
    SCOPED_TRACE(static_cast<int>(id));
    // Clearing the console ties the message found below to this id and not to the one before it.
    console.clear();
    auto* camera = new QvCamera(resource(id));
    EXPECT_EQ(camera->_pCamera, nullptr);
    EXPECT_TRUE(console.contains("[Fnk][Err] QvCamera"));
    // The nines show whether GetPosition writes anything: without an engine camera the output must
    // stay as it was. The setters have to accept that state too.
    KfVector v{9, 9, 9, 9};
    camera->SetTarget(&v);
    camera->SetRoll(100);
    camera->GetPosition(&v);
    EXPECT_EQ(v.x, 9.0f);
    EXPECT_EQ(camera->GetPosition(), nullptr);
    camera->Destroy();
  }
  // An empty camera releases nothing it does not own.
  ov::_sCamera engine;
  auto* empty = new QvCamera;
  // The engine camera is a local variable here, so deleting it would be fatal. It also outlives
  // the two checks below, during which the QvCamera object is finally removed.
  empty->_pCamera = &engine;
  empty->Destroy();
  EXPECT_EQ(empty->_pCamera, &engine);
  QvContainer::DeleteCheck();
  QvContainer::DeleteCheck();
  EXPECT_EQ(QvContainer::getDeleteListCount(), 0u);
}

// The tolerance allows for expected values written with six decimals. A failure is reported from
// inside this function, so the loops that call it add a trace naming their row.
void expectNear(const _sVector3d& got, const _sVector3d& want) {
  EXPECT_NEAR(got.x, want.x, 1e-5f);
  EXPECT_NEAR(got.y, want.y, 1e-5f);
  EXPECT_NEAR(got.z, want.z, 1e-5f);
}

TEST_F(Cameras, RollTurnsUpAboutTheStoredDirection) {
  auto* camera = new QvCamera(resource(3));
  // roll | view direction | up
  struct Row {
    s32 roll;
    _sVector3d direction, up;
  };
  // A full turn is 65536, so 16384 is a quarter and 8192 an eighth. Turning (0, 1, 0) by 45
  // degrees about (0.6, 0, -0.8) gives 0.707107 * (0, 1, 0) + 0.707107 * (0.8, 0, 0.6), the second
  // row. The last row shows that rolls do not add up: 0 returns to (0, 1, 0).
  const Row rows[] = {
      {16384, {0, 0, -1}, {1, 0, 0}},
      {8192, {0.6f, 0, -0.8f}, {0.565685f, 0.707107f, 0.424264f}},
      {0, {0.6f, 0, -0.8f}, {0, 1, 0}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.roll);
    // The direction is written straight into the engine camera and no longer agrees with its
    // target, which shows that SetRoll uses the stored vector as its axis.
    camera->_pCamera->vDirection = row.direction;
    camera->SetRoll(row.roll);
    expectNear(camera->_pCamera->vUp, row.up);
    // The roll survives only in vUp: GetRoll answers 0 even after 16384.
    EXPECT_EQ(camera->GetRoll(), 0);
  }
  camera->Destroy();
}

TEST_F(Cameras, TargetsTooCloseToTheEyeMove) {
  auto* camera = new QvCamera(resource(3));
  // eye | target asked | target kept
  struct Row {
    _sVector3d eye, asked, kept;
  };
  // A moved target is (t.x, t.y, t.z - 1) scaled to length one. In the second row (3, 0, -0.9999)
  // has length 3.16225, which gives 0.948693 and -0.316199. The squared distance there is 1e-8,
  // too close, while 1e-6 in the last row is far enough.
  const Row rows[] = {
      {{0, 0, 5}, {0, 0, 5}, {0, 0, 1}},
      {{3, 0, 0}, {3, 0, 0.0001f}, {0.948693f, 0, -0.316199f}},
      {{0, 0, 1}, {0, 0, 1}, {0, 0, 0}},  // (t.x, t.y, t.z - 1) is zero: eye + (0, 0, -1)
      {{0, 0, 0}, {0, 0, 0.001f}, {0, 0, 0.001f}},  // squared distance 1e-6: kept
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << row.asked.z);
    camera->_pCamera->vPosition = row.eye;
    // The fourth component has no place in the engine's three-component target, and its value of 3
    // must not affect the result.
    const KfVector asked{row.asked.x, row.asked.y, row.asked.z, 3};
    camera->SetTarget(&asked);
    expectNear(camera->_pCamera->vTarget, row.kept);
  }
  // SetPosition applies the same rule to the target it finds.
  camera->_pCamera->vTarget = {0, 0, 5};
  const KfVector eye{0, 0, 5, 1};
  camera->SetPosition(&eye);
  expectNear(camera->_pCamera->vTarget, {0, 0, 1});

  // The getters write w = 0; the pointers reach the engine camera.
  camera->_pCamera->vUp = {0, 1, 0};
  // w starts at 1, and is set back to 1 before the later getters, so a zero afterwards was written
  // by the getter itself.
  KfVector out{1, 1, 1, 1};
  camera->GetPosition(&out);
  EXPECT_EQ(out.w, 0.0f);
  EXPECT_EQ(out.z, 5.0f);
  out.w = 1;
  camera->GetTarget(&out);
  EXPECT_EQ(out.w, 0.0f);
  out.w = 1;
  camera->GetUpVector(&out);
  EXPECT_EQ(out.w, 0.0f);
  EXPECT_EQ(out.y, 1.0f);
  EXPECT_EQ(camera->GetPosition()->z, 5.0f);
  // The pointer is the address of the engine camera's own vector and not of a copy, so it is valid
  // only until Destroy deletes that camera.
  EXPECT_EQ(reinterpret_cast<const void*>(camera->GetTarget()), &camera->_pCamera->vTarget);
  camera->Destroy();
}

TEST_F(Cameras, CoincidentEyeAndTargetKeepTheInitialDirection) {
  // Eye and target in one place give a zero vector, which cannot be scaled to a direction, so the
  // one set at the start has to remain.
  FenwirthCameraResource* r = resource(3);
  r->_target = r->_position;
  auto* camera = new QvCamera(r);
  EXPECT_EQ(camera->_pCamera->vDirection, _sVector3d(0, 0, -1));
  camera->Destroy();
}

}  // namespace

}  // namespace camera_test
