// The stand-in host's script engine: what scripts see of the project, and how they fail.
#include <gtest/gtest.h>

#include <string>

#include "host_fixture.h"
#include "hostsim/scripting/script_engine.h"

namespace {

class ScriptEngine : public HostFixture {
 protected:
  // Makes the fixture's composition the active item, so scripts reach it as
  // app.project.activeItem.
  void SetUp() override {
    HostFixture::SetUp();
    host->project().activeItem = comp;
  }
  // Runs the script and returns its error text, empty when it ran to its end.
  std::string Error(const std::string& script) {
    std::string error;
    if (host->scripting().Run(script, &error)) return "";
    // A failure with no text becomes "failed", so it never reads as the empty success value.
    return error.empty() ? "failed" : error;
  }
};

TEST_F(ScriptEngine, FailuresAreScriptErrors) {
  struct Case {
    const char* script;
    const char* error;
  };
  // Each expected error is a fragment that must appear in the script's error text.
  const Case cases[] = {
      {"var x = ;", "SyntaxError"},
      {"undefinedFunction();", "ReferenceError"},
      {"throw new Error('stop');", "stop"},
      {"var l = app.project.activeItem.layers.addNull(); l.remove(); l.name;", "Object is invalid"},
      {"var l = app.project.activeItem.layer(1); l.locked = true; l.property('Position').setValue([1, 2]);",
       "locked"},
      {"app.project.activeItem.layer(5);", "out of range"},
      {"app.project.activeItem.width = 2;", "out of range"},
      {"var a = app.project.activeItem.layers.addNull(); var b = app.project.activeItem.layers.addNull();"
       "b.parent = a; a.parent = b;",
       "ancestor"},
      {"new CompItem();", "made by the host"},
      {"app.project.activeItem.layer(1).property('Effects').addProperty('ADBE Nothing');", "Unknown effect"},
  };
  for (const Case& c : cases) {
    // Runs the fixture's setup again before each script.
    SetUp();
    const std::string error = Error(c.script);
    EXPECT_NE(error.find(c.error), std::string::npos) << c.script << "\n" << error;
  }
}

// An undo group left open is closed when the script ends. Scheduled tasks run only on
// RunIdleTasks, ordered by delay (10 before 100), not by scheduling order. Non-repeating tasks are
// gone on the next call.
TEST_F(ScriptEngine, TasksRunWhenTheHostIsIdleAndOpenUndoGroupsCloseWithTheScript) {
  ASSERT_EQ(Error("app.beginUndoGroup('Outer'); app.scheduleTask('alert(\"later\")', 100, false);"
                  "app.scheduleTask('alert(\"sooner\")', 10, false); alert('now', 'T');"),
            "");
  EXPECT_EQ(host->undo().openGroups(), 0);
  ASSERT_EQ(host->alerts().size(), 1u);
  EXPECT_EQ(host->alerts()[0].title, "T");
  EXPECT_EQ(host->RunIdleTasks(), 2);
  ASSERT_EQ(host->alerts().size(), 3u);
  EXPECT_EQ(host->alerts()[1].text, "sooner");
  EXPECT_EQ(host->alerts()[2].text, "later");
  EXPECT_EQ(host->RunIdleTasks(), 0);
}

// Parenting to a null at 0,0 keeps the child at 300,100. Scaling the null to 50% and removing it
// bakes the child to 150,50 at scale 50.
TEST_F(ScriptEngine, ParentingKeepsLayersInPlaceAndUnparentingBakesTheParent) {
  hostsim::Layer& child = comp->AddLayer("Child", hostsim::LayerKind::SOLID);
  child.transform.positionX = 300;
  child.transform.positionY = 100;
  ASSERT_EQ(Error("var c = app.project.activeItem; var n = c.layers.addNull(); n.property('Position').setValue([0, 0]);"
                  "var child = c.layer(2); child.parent = n;"
                  "n.property('Scale').setValue([50, 50]); n.remove();"),
            "");
  EXPECT_EQ(child.parent, nullptr);
  EXPECT_DOUBLE_EQ(child.transform.positionX, 150);
  EXPECT_DOUBLE_EQ(child.transform.positionY, 50);
  EXPECT_DOUBLE_EQ(child.transform.scaleX, 50);
}

TEST_F(ScriptEngine, ExpressionsSeeTheLayersMarkersAndTheComposition) {
  layer->AddMarker(1.0, u"ab");
  layer->AddMarker(2.0, u"\u20AC");
  double value = 0;
  std::string error;
  ASSERT_TRUE(host->scripting().Evaluate(
      "thisLayer.marker.numKeys * 1000 + marker.key(2).time * 100 + marker.key(1).comment.charCodeAt(1) +"
      "marker.key(2).comment.charCodeAt(0) / 0x20AC + 1 / thisComp.frameDuration",
      *layer, 0.0, &value, &error))
      << error;
  // Two markers × 1000 = 2000, plus key 2's time × 100 = 200, 'b' = 98, euro / 0x20AC = 1, and 1 /
  // frameDuration = 30.
  EXPECT_DOUBLE_EQ(value, 2000 + 200 + 98 + 1 + 30);
  EXPECT_FALSE(host->scripting().Evaluate("marker.key(3)", *layer, 0.0, &value, &error));
  EXPECT_NE(error.find("out of range"), std::string::npos) << error;
  // A string result is not a number, so Evaluate fails.
  EXPECT_FALSE(host->scripting().Evaluate("'text'", *layer, 0.0, &value, &error));
}

}  // namespace
