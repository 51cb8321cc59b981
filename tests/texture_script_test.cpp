// The three host scripts, run by the stand-in host's script engine against its project.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "effect/process_objects.h"
#include "host_fixture.h"
#include "hostsim/render/layer_render.h"
#include "hostsim/scripting/script_engine.h"

namespace {

// Replaces the one occurrence of the placeholder `from` with `to`, as when
// `Filled(GlyphTextureScript, "XXXX", "62")` fills in the glyph count. The two EXPECTs make a
// missing or repeated placeholder fail the test; in the repeated case only the first occurrence is
// replaced.
std::string Filled(std::string text, const std::string& from, const std::string& to) {
  const size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  EXPECT_EQ(text.find(from, at + 1), std::string::npos) << from << " appears more than once";
  return text.replace(at, from.size(), to);
}

// Runs scripts against a host whose effect is already applied. SetUp makes the composition the
// active item and selects both the layer and the effect instance, which is the selection every
// script checks before it does any work.
class TextureScripts : public HostFixture {
 protected:
  TextureScripts() : HostFixture({.applied = true}) {}
  // Tests with several cases call SetUp again for each case, so every case starts from this same
  // selection.
  void SetUp() override {
    HostFixture::SetUp();
    host->project().activeItem = comp;
    layer->selected = true;
    instance->selected = true;
  }

  // Runs a script as the effect does: it only schedules its work, which runs when the host is idle.
  void RunDeferred(const std::string& script) {
    // Running the script must only queue work: exactly one pending task, which the idle pass then
    // runs. No undo group may be left open afterwards, so any group the script opens must also be
    // closed.
    ASSERT_TRUE(host->scripting().Run(script));
    ASSERT_EQ(host->scripting().pendingTasks(), 1u);
    EXPECT_EQ(host->RunIdleTasks(), 1);
    EXPECT_EQ(host->undo().openGroups(), 0);
  }

  // Returns the first composition with that exact name, or nullptr if there is none; tests use it
  // to locate the composition a script created.
  hostsim::Composition* FindComp(const std::string& name) {
    for (const auto& item : host->project().items)
      if (item->kind == hostsim::ItemKind::COMPOSITION && item->name == name)
        return static_cast<hostsim::Composition*>(item.get());
    return nullptr;
  }

  // Joins each alert as "text|title", so an alert with an empty title ends in "|". ProblemsAlert
  // relies on that form.
  std::vector<std::string> AlertTexts() const {
    std::vector<std::string> texts;
    for (const auto& a : host->alerts()) texts.push_back(a.text + "|" + a.title);
    return texts;
  }
};

// Each script must be 7-bit ASCII with no carriage returns and must define main. The Filled calls
// are kept only for their checks: the scale script must hold XXXX and YYYY once each, the glyph
// script XXXX once, and the text script no XXXX at all.
TEST_F(TextureScripts, AreAsciiAndCarryTheirPlaceholders) {
  for (const std::string* text : {&ScaleTextureScript, &TextTextureScript, &GlyphTextureScript}) {
    for (char c : *text) ASSERT_TRUE(static_cast<unsigned char>(c) < 128 && c != '\r') << int(c);
    for (const char* fn : {"function main()"}) EXPECT_NE(text->find(fn), std::string::npos);
  }
  Filled(ScaleTextureScript, "XXXX", "");
  Filled(ScaleTextureScript, "YYYY", "");
  Filled(GlyphTextureScript, "XXXX", "");
  EXPECT_EQ(TextTextureScript.find("XXXX"), std::string::npos);
}

// The text script builds a 1000 x 1000 composition of 100 text cells plus a guide layer (101
// layers), with the same frame rate and duration as the active composition.
TEST_F(TextureScripts, TextScriptBuildsTheGridAndSetsTheLayerParameter) {
  RunDeferred(TextTextureScript);
  hostsim::Composition* texture = FindComp("Numbrell_Texture");
  ASSERT_NE(texture, nullptr);
  EXPECT_EQ(texture->width, 1000);
  EXPECT_EQ(texture->height, 1000);
  EXPECT_EQ(texture->frameRate, comp->frameRate);
  EXPECT_EQ(texture->duration, comp->duration);
  ASSERT_EQ(texture->layers.size(), 101u);

  // Column by column: cell (i, j) holds character 10 i + j.
  const std::u16string expected =
      u"0123456789.,: -$\u00A2\u20AC\u00A5%ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz`~!@#?^&*()/"
      u"_=+[{]};\u2018\u201C\u2019\u201D'\"<>";
  // Guards the table so that each k from 0 to 99 indexes one character.
  ASSERT_EQ(expected.size(), 100u);
  // Takes the first layer's scale as the common one; the loop below requires every cell to use it,
  // on both axes.
  const double scale = texture->layers[0]->transform.scaleX;
  EXPECT_GT(scale, 10.0);
  EXPECT_LE(scale, 100.0);
  // Cell k sits in column k / 10 and row k % 10 of the 100-pixel grid. For example, k = 23 is
  // centred at (250, 350) and holds expected[23], the "D".
  for (int k = 0; k < 100; ++k) {
    // Layers were added on top, so the first cell is the lowest text layer.
    const hostsim::Layer& cell = *texture->layers[static_cast<size_t>(99 - k)];
    ASSERT_EQ(cell.kind, hostsim::LayerKind::TEXT);
    EXPECT_EQ(cell.transform.positionX, 100 * (k / 10) + 50) << k;
    EXPECT_EQ(cell.transform.positionY, 100 * (k % 10) + 50) << k;
    EXPECT_EQ(cell.transform.scaleX, scale);
    EXPECT_EQ(cell.transform.scaleY, scale);
    EXPECT_EQ(cell.textDocument.font, "ArialMT");
    EXPECT_EQ(cell.textDocument.fontSize, 100);
    EXPECT_TRUE(cell.textDocument.centered);
    std::u16string ch;
    // Decodes one-, two- and three-byte UTF-8 sequences, which covers every character in the
    // table. For example, € arrives as E2 82 AC, which gives 0x2000 | 0x80 | 0x2C = 0x20AC.
    for (size_t i = 0; i < cell.textDocument.text.size();) {  // UTF-8 to UTF-16 for the BMP
      unsigned char c = static_cast<unsigned char>(cell.textDocument.text[i]);
      if (c < 0x80) { ch += char16_t(c); i += 1; }
      else if (c < 0xE0) { ch += char16_t(((c & 0x1F) << 6) | (cell.textDocument.text[i + 1] & 0x3F)); i += 2; }
      else { ch += char16_t(((c & 0x0F) << 12) | ((cell.textDocument.text[i + 1] & 0x3F) << 6) | (cell.textDocument.text[i + 2] & 0x3F)); i += 3; }
    }
    EXPECT_EQ(ch, expected.substr(static_cast<size_t>(k), 1)) << k;
  }

  // The guide is the last layer, below all the cells; it must be unselected and carry exactly one
  // grid effect with the two stream values checked here.
  const hostsim::Layer& guide = *texture->layers.back();
  EXPECT_EQ(guide.name, "Grid Guide");
  EXPECT_TRUE(guide.flags & AEGP_LayerFlag_GUIDE_LAYER);
  EXPECT_TRUE(guide.flags & AEGP_LayerFlag_COLLAPSE);
  EXPECT_TRUE(guide.flags & AEGP_LayerFlag_LOCKED);
  EXPECT_FALSE(guide.selected);
  ASSERT_EQ(guide.effects.size(), 1u);
  EXPECT_EQ(guide.effects[0]->matchName, "ADBE Grid");
  EXPECT_EQ(guide.effects[0]->streams[1].value.v[0], 0);
  EXPECT_EQ(guide.effects[0]->streams[3].value.v[0], 100);

  // The texture is the new top layer of the active composition, video off, chosen in Source Texture.
  ASSERT_EQ(comp->layers.size(), 2u);
  // The composition now holds its original layer plus the new texture layer, and the texture layer
  // is index 0, the top.
  const hostsim::Layer& textureLayer = *comp->layers[0];
  EXPECT_EQ(textureLayer.source, texture);
  EXPECT_FALSE(textureLayer.flags & AEGP_LayerFlag_VIDEO_ACTIVE);
  // Only Source Texture points at the new layer; the glyph texture slot stays at 0.
  EXPECT_EQ(instance->streams[PARAM_SOURCE_TEXTURE].value.one(), textureLayer.id);
  EXPECT_EQ(instance->streams[PARAM_SOURCE_TEXTURE_GLYPH].value.one(), 0);
  EXPECT_TRUE(instance->selected);
  EXPECT_TRUE(host->alerts().empty());
}

// Each cell's measured text box must lie within ±50 pixels of the cell centre, half the 100-pixel
// cell, with 1e-9 of slack. The smallest margin must fall under 0.01, so at least one box nearly
// touches its cell edge.
TEST_F(TextureScripts, EveryCharacterFitsItsCellAtTheCommonScale) {
  RunDeferred(TextTextureScript);
  hostsim::Composition* texture = FindComp("Numbrell_Texture");
  ASSERT_NE(texture, nullptr);
  double smallest = 1e9;
  // The `i + 1 < size` bound skips the last layer, which is the guide.
  for (size_t i = 0; i + 1 < texture->layers.size(); ++i) {
    const hostsim::Layer& cell = *texture->layers[i];
    const double s = cell.transform.scaleX / 100.0;
    const auto r = hostsim::MeasureText(cell.textDocument);
    // The box in composition pixels, relative to the cell's centre.
    const double top = s * (r.top - cell.transform.anchorY), bottom = top + s * r.height;
    const double left = s * r.left, right = left + s * r.width;
    EXPECT_GE(top, -50.0 - 1e-9);
    EXPECT_LE(bottom, 50.0 + 1e-9);
    EXPECT_GE(left, -50.0 - 1e-9);
    EXPECT_LE(right, 50.0 + 1e-9);
    smallest = std::min({smallest, 50.0 + top, 50.0 - bottom, 50.0 + left, 50.0 - right});
  }
  EXPECT_LT(smallest, 0.01) << "the common scale is the largest at which every box fits";
}

// A taken name gets a two-digit suffix starting at 01. With _01 through _09 all taken, the next
// free name is _10.
TEST_F(TextureScripts, TakenNamesGetTheNextFreeNumber) {
  struct Case {
    std::vector<std::string> existing;
    std::string expected;
  };
  const Case cases[] = {
      {{}, "Numbrell_Texture"},
      {{"Numbrell_Texture"}, "Numbrell_Texture_01"},
      {{"Numbrell_Texture", "Numbrell_Texture_01"}, "Numbrell_Texture_02"},
      {{"Numbrell_Texture", "Numbrell_Texture_01", "Numbrell_Texture_02", "Numbrell_Texture_03",
        "Numbrell_Texture_04", "Numbrell_Texture_05", "Numbrell_Texture_06", "Numbrell_Texture_07",
        "Numbrell_Texture_08", "Numbrell_Texture_09"},
       "Numbrell_Texture_10"},
  };
  for (const Case& c : cases) {
    SetUp();
    // These existing compositions only occupy names; their size, rate and duration play no part in
    // the result.
    for (const std::string& name : c.existing) host->project().AddComposition(name, 100, 100, 30, 1);
    RunDeferred(TextTextureScript);
    EXPECT_NE(FindComp(c.expected), nullptr) << c.expected;
    // Each run adds three project items: the new composition, the texture composition and the
    // guide's solid.
    EXPECT_EQ(host->project().items.size(), c.existing.size() + 3) << c.expected;  // comp, texture, guide solid
  }
}

TEST_F(TextureScripts, GlyphScriptBuildsOneColumn) {
  struct Case {
    int count;
    const char* last;
  };
  // The glyph script fills the column in order from "0". With a count of 62 (10 digits, 26
  // upper-case and 26 lower-case letters) the last glyph is "z".
  for (const Case c : {Case{1, "0"}, Case{62, "z"}}) {
    SetUp();
    RunDeferred(Filled(GlyphTextureScript, "XXXX", std::to_string(c.count)));
    hostsim::Composition* texture = FindComp("Numbrell_Texture_Glyph");
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->width, 100);
    // The texture is one 100-pixel cell wide and count cells tall. The last cell added sits on top
    // as layer 0, centred 50 pixels above the bottom edge.
    EXPECT_EQ(texture->height, 100 * c.count);
    ASSERT_EQ(texture->layers.size(), static_cast<size_t>(c.count) + 1);
    EXPECT_EQ(texture->layers[0]->textDocument.text, c.last);
    EXPECT_EQ(texture->layers[0]->transform.positionY, 100 * c.count - 50);
    // Reads the grid effect on the guide. Stream 4 must be driven by an expression rather than
    // hold a fixed value.
    const auto& grid = *texture->layers.back()->effects[0];
    EXPECT_EQ(grid.streams[2].value.one(), 2);
    EXPECT_EQ(grid.streams[4].expression, "thisComp.width");
    // The glyph script fills the glyph texture slot and leaves Source Texture at 0, the reverse of
    // the text script.
    EXPECT_EQ(instance->streams[PARAM_SOURCE_TEXTURE_GLYPH].value.one(), comp->layers[0]->id);
    EXPECT_EQ(instance->streams[PARAM_SOURCE_TEXTURE].value.one(), 0);
  }
}

// Each case breaks one precondition. The script must then raise exactly that alert, add no project
// items and record no undo step.
TEST_F(TextureScripts, SelectionChecksAlertAndChangeNothing) {
  struct Case {
    const char* name;
    std::function<void()> arrange;
    const char* alert;
  };
  const Case cases[] = {
      {"no active item", [this] { host->project().activeItem = nullptr; },
       "Please select or open a composition first.|Numbrell"},
      {"no layer", [this] { layer->selected = false; },
       "Please select the Numbrell effect instance you would like to create the texture for.|Numbrell"},
      {"two layers", [this] { comp->AddLayer("Other", hostsim::LayerKind::SOLID).selected = true; },
       "Please select only one layer.|Numbrell"},
      {"no property", [this] { instance->selected = false; },
       "No effect selected. Please select the Numbrell effect instance you would like to create the texture for.|"},
      {"other effect", [this] { instance->matchName = "ADBE Blur"; },
       "Please select the Numbrell Effect.|"},
  };
  for (const Case& c : cases) {
    SetUp();
    c.arrange();
    const size_t items = host->project().items.size();
    RunDeferred(TextTextureScript);
    EXPECT_EQ(AlertTexts(), std::vector<std::string>{c.alert}) << c.name;
    EXPECT_EQ(host->project().items.size(), items) << c.name;
    EXPECT_TRUE(host->undo().steps().empty()) << c.name;
  }
}

// Works on an existing texture composition instead of building one.
class ScaleScript : public TextureScripts {
 protected:
  // Fills XXXX with the name of the parameter that holds the texture and YYYY with the scale
  // factor.
  std::string Script(const char* param, const char* factor) {
    return Filled(Filled(ScaleTextureScript, "XXXX", param), "YYYY", factor);
  }
  // A texture composition of the given size, chosen in Source Texture.
  hostsim::Composition& AddTexture(A_long size) {
    const hostsim::Layer& top = AddTextureLayer("Numbrell_Texture", size, size);
    auto& texture = static_cast<hostsim::Composition&>(*top.source);
    hostsim::Layer& cell = texture.AddLayer("A", hostsim::LayerKind::TEXT);
    cell.transform.positionX = 50;
    cell.transform.positionY = 150;
    cell.transform.scaleX = cell.transform.scaleY = 80;
    hostsim::Layer& guide = texture.AddLayer("Grid Guide", hostsim::LayerKind::SOLID);
    guide.flags |= AEGP_LayerFlag_LOCKED;
    Set(PARAM_SOURCE_TEXTURE, top.id);
    return texture;
  }
};

// Composition size, layer position and scale, and camera zoom (both static and keyframed) all
// scale by the factor. For a size of 75 and a factor of 0.5, 37.5 is expected to become 37.
TEST_F(ScaleScript, ScalesSizeLayersAndCamerasAboutTheOrigin) {
  struct Case {
    A_long size;
    const char* factor;
    A_long expected;
  };
  for (const Case c : {Case{1000, "0.500000", 500}, Case{75, "0.500000", 37}, Case{75, "2.000000", 150}}) {
    SetUp();
    hostsim::Composition& texture = AddTexture(c.size);
    hostsim::Layer& camera = texture.AddLayer("Camera", hostsim::LayerKind::CAMERA);
    camera.zoom.value = {800};
    hostsim::Layer& keyed = texture.AddLayer("Keyed Camera", hostsim::LayerKind::CAMERA);
    keyed.zoom.keys = {{0.0, {400}}, {1.0, {600}}};
    const double f = std::stod(c.factor);
    RunDeferred(Script("Source Texture", c.factor));
    EXPECT_TRUE(host->alerts().empty());
    EXPECT_EQ(texture.width, c.expected);
    EXPECT_EQ(texture.height, c.expected);
    // Four layers remain (cell, guide and the two cameras), so any helper layer the script adds
    // must be removed again, and the cell must end with no parent.
    ASSERT_EQ(texture.layers.size(), 4u) << "the null is gone";
    const hostsim::Layer& cell = *texture.FindLayer(1);
    EXPECT_NEAR(cell.transform.positionX, 50 * f, 1e-9);
    EXPECT_NEAR(cell.transform.positionY, 150 * f, 1e-9);
    EXPECT_NEAR(cell.transform.scaleX, 80 * f, 1e-9);
    EXPECT_EQ(cell.parent, nullptr);
    EXPECT_TRUE(texture.FindLayer(2)->flags & AEGP_LayerFlag_LOCKED) << "the lock is restored";
    EXPECT_EQ(camera.zoom.value[0], 800 * f);
    EXPECT_EQ(keyed.zoom.keys[0].second[0], 400 * f);
    EXPECT_EQ(keyed.zoom.keys[1].second[0], 600 * f);
    // The whole operation must form a single named undo step.
    ASSERT_EQ(host->undo().steps().size(), 1u);
    EXPECT_EQ(host->undo().steps()[0].name, "Scaling Texture Comp");
  }
}

// Two selected instances point at the same texture, so the script scales it once per instance:
// 1000 × 0.5 × 0.5 = 250.
TEST_F(ScaleScript, TwoInstancesSharingATextureScaleItTwice) {
  hostsim::Composition& texture = AddTexture(1000);
  hostsim::EffectInstance& second = host->ApplyEffect(*layer);
  second.selected = true;
  second.streams[PARAM_SOURCE_TEXTURE] = instance->streams[PARAM_SOURCE_TEXTURE];
  RunDeferred(Script("Source Texture", "0.500000"));
  EXPECT_EQ(texture.width, 250);
}

// Each case breaks one precondition of the scale script, and each alert has an empty title.
TEST_F(ScaleScript, ProblemsAlert) {
  struct Case {
    const char* name;
    std::function<void()> arrange;
    const char* alert;
  };
  const Case cases[] = {
      {"no comp", [this] { host->project().activeItem = nullptr; }, "Composition not found"},
      {"two layers", [this] { comp->AddLayer("B", hostsim::LayerKind::SOLID).selected = true; },
       "Please select 1 layer"},
      {"empty parameter", []  {}, "No Texture comp specified."},
      {"not a comp",
       [this] {
         // Points Source Texture at a layer whose source is a solid, not a composition.
         hostsim::Item& solid = host->project().AddSolid("Red", 100, 100, {1, 0, 0});
         Set(PARAM_SOURCE_TEXTURE, comp->AddLayer("Red", hostsim::LayerKind::SOLID, &solid).id);
       },
       "Invalid texture comp"},
      {"no effect selected", [this] { instance->selected = false; },
       "Numbrell effect not found in current selection, please select only the effect and try again."},
  };
  for (const Case& c : cases) {
    SetUp();
    c.arrange();
    RunDeferred(Script("Source Texture", "0.500000"));
    // Exactly one alert must appear, with the expected text and an empty title.
    EXPECT_EQ(AlertTexts(), std::vector<std::string>{std::string(c.alert) + "|"}) << c.name;
  }
}

}  // namespace
