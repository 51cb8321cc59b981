/*
 * Holds the host scripts behind the texture commands and builds the text and glyph variants from
 * one template. The template script builds a grid composition of 100 by 100 cells with one centred
 * text layer per cell. It scales every layer to the one size that fits all characters, then adds
 * the composition as a disabled layer on top and points the effect's layer parameter at it. Both
 * scripts defer their work through app.scheduleTask. TextureScript fills the template's @KEY@
 * markers by Fill, and the two getters build their text once and return pointers into it.
 */
#include "effect/texture_script_sources.h"

#include <string>

namespace {

// Scales the texture composition chosen in the selected effect by the factor: every layer is
// parented to a null at the origin, the null is scaled, then removed. "XXXX" becomes the layer
// parameter's name, "YYYY" the factor.
const char kScaleTextureScript[] = R"JS(// Numbrell: scale the texture composition.
function scaleComp(comp, factor) {
    var nul = comp.layers.addNull();
    nul.threeDLayer = true;
    nul.property("Position").setValue([0, 0, 0]);
    var i;
    for (i = 1; i <= comp.layers.length; i++) {
        var layer = comp.layer(i);
        if (layer.index == nul.index || layer.parent != null) {
            continue;
        }
        var wasLocked = layer.locked;
        if (wasLocked) {
            layer.locked = false;
        }
        layer.parent = nul;
        if (wasLocked) {
            layer.locked = true;
        }
    }
    comp.width = Math.floor(comp.width * factor);
    comp.height = Math.floor(comp.height * factor);
    for (i = 1; i <= comp.layers.length; i++) {
        var camera = comp.layer(i);
        if (!(camera instanceof CameraLayer)) {
            continue;
        }
        var zoom = camera.property("Zoom");
        if (zoom.numKeys == 0) {
            zoom.setValue(zoom.value * factor);
        } else {
            for (var k = 1; k <= zoom.numKeys; k++) {
                zoom.setValueAtKey(k, zoom.keyValue(k) * factor);
            }
        }
    }
    var scale = nul.property("Scale").value;
    nul.property("Scale").setValue([scale[0] * factor, scale[1] * factor, scale[2] * factor]);
    var nullSource = nul.source;
    nul.remove();
    nullSource.remove();
}

function doScale() {
    app.beginUndoGroup("Scaling Texture Comp");
    var comp = app.project.activeItem;
    if (!(comp instanceof CompItem)) {
        alert("Composition not found");
        return;
    }
    var layers = comp.selectedLayers;
    if (layers.length != 1) {
        alert("Please select 1 layer");
        return;
    }
    var props = layers[0].selectedProperties;
    var handled = false;
    for (var i = 0; i < props.length; i++) {
        var effect = props[i];
        if (effect.matchName != "ZTNBR" && effect.matchName != "ZTNBRWFR") {
            continue;
        }
        var textureIndex = effect.property("XXXX").value;
        if (textureIndex == 0) {
            alert("No Texture comp specified.");
            return;
        }
        var texture = comp.layer(textureIndex).source;
        if (!(texture instanceof CompItem)) {
            alert("Invalid texture comp");
            return;
        }
        scaleComp(texture, YYYY);
        handled = true;
        comp.openInViewer();
    }
    if (!handled) {
        alert("Numbrell effect not found in current selection, please select only the effect and try again.");
    }
}

function main() {
    app.scheduleTask("doScale()", 250, false);
}

main();
)JS";

// The texture scripts, one text with @NAMES@ for what differs between the text and glyph kinds.
const char kTextureScriptTemplate[] = R"JS(// Numbrell: build the character texture composition.
var NUMBRELL_CHARACTERS = "@CHARACTERS@";
var NUMBRELL_COLUMNS = @COLUMNS@;
var NUMBRELL_ROWS = @ROWS@;

function existsB(name) {
    for (var i = 1; i <= app.project.numItems; i++) {
        var item = app.project.item(i);
        if (item instanceof CompItem && item.name === name) {
            return true;
        }
    }
    return false;
}

function createTexture() {
    var characters = NUMBRELL_CHARACTERS;
    var columns = NUMBRELL_COLUMNS;
    var rows = NUMBRELL_ROWS;
    var cellWidth = 100;
    var cellHeight = 100;
    var parent = app.project.activeItem;
    app.beginUndoGroup("Numbrell: Create Texture Comp");

    var name = "@COMP_NAME@";
    if (existsB(name)) {
        name = name + "_01";
        var counter = 1;
        while (existsB(name)) {
            var digits = String(counter);
            name = name.substring(0, name.length - digits.length) + digits;
            counter++;
        }
    }
    var comp = app.project.items.addComp(name, columns * cellWidth, rows * cellHeight, 1.0,
                                         parent.duration, parent.frameRate);

    // Style and baseline measured once on a layer holding every character.
    var measure = comp.layers.addText(characters);
    var sourceText = measure.property("Source Text");
    var doc = sourceText.value;
    doc.resetCharStyle();
    doc.font = "ArialMT";
    doc.fontSize = Math.min(cellWidth, cellHeight);
    doc.fillColor = [1, 1, 1];
    doc.justification = ParagraphJustification.CENTER_JUSTIFY;
    sourceText.setValue(doc);
    doc = sourceText.value;
    var baselineOffset = measure.sourceRectAtTime(comp.time, true).top / 2;
    var commonScale = 100;

    for (var i = 0; i < columns; i++) {
        for (var j = 0; j < rows; j++) {
            var k = i * rows + j;
            doc.text = k < characters.length ? characters.charAt(k) : "";
            var layer = comp.layers.addText(doc);
            layer.property("Source Text").setValue(doc);
            layer.property("Position").setValue([cellWidth * i + cellWidth / 2, cellHeight * j + cellHeight / 2]);
            layer.property("Anchor Point").setValue([0, baselineOffset]);
            var rect = layer.sourceRectAtTime(comp.time, true);
            var boxTop = rect.top - baselineOffset;
            var boxBottom = boxTop + rect.height;
            var boxLeft = rect.left;
            var boxRight = boxLeft + rect.width;
            var fit = Math.min(Math.abs((-50 / boxTop) * 100), Math.abs((-50 / boxLeft) * 100),
                               Math.abs((50 / boxBottom) * 100), Math.abs((50 / boxRight) * 100));
            commonScale = Math.min(commonScale, fit);
        }
    }
    measure.remove();
    for (var n = 1; n <= comp.layers.length; n++) {
        comp.layer(n).property("Scale").setValue([commonScale, commonScale]);
    }

    var guide = comp.layers.addSolid([1, 1, 1], "Grid Guide", comp.width, comp.height, 1.0, comp.duration);
    var grid = guide.property("Effects").addProperty("ADBE Grid");
    grid.property(1).setValue([0, 0]);
@GRID@
    guide.guideLayer = true;
    guide.collapseTransformation = true;
    guide.moveToEnd();
    guide.selected = false;
    guide.locked = true;
    return comp;
}

function CreateComp() {
    var comp = app.project.activeItem;
    if (comp == null || !(comp instanceof CompItem)) {
        alert("Please select or open a composition first.", "Numbrell");
        return;
    }
    var layers = comp.selectedLayers;
    if (layers.length < 1) {
        alert("Please select the Numbrell effect instance you would like to create the texture for.", "Numbrell");
        return;
    }
    if (layers.length > 1) {
        alert("Please select only one layer.", "Numbrell");
        return;
    }
    var props = layers[0].selectedProperties;
    if (props.length < 1) {
        alert("No effect selected. Please select the Numbrell effect instance you would like to create the texture for.");
        return;
    }
    if (props[0].matchName != "ZTNBR" && props[0].matchName != "ZTNBRWFR") {
        alert("Please select the Numbrell Effect.");
        return;
    }
    // The texture goes on top, so the effect's layer moves down one place.
    var layerIndex = layers[0].index + 1;
    var effectIndex = props[0].propertyIndex;
    var texture = createTexture();
    var textureLayer = comp.layers.add(texture);
    textureLayer.enabled = false;
    textureLayer.selected = false;
    var effect = comp.layer(layerIndex).property("Effects").property(effectIndex);
    effect.property("@PARAM_NAME@").setValue(1);
    effect.selected = true;
}

function main() {
    app.scheduleTask("CreateComp()", 500, false);
}

main();
)JS";

// Replaces every @key@ marker in text with value and returns the result; a key with no marker
// leaves the text unchanged. Example: key "ROWS" with value "10" turns "var NUMBRELL_ROWS =
// @ROWS@;" into "var NUMBRELL_ROWS = 10;".
std::string Fill(std::string text, const char* key, const std::string& value) {
  const std::string marker = std::string("@") + key + "@";
  // The next search starts after the inserted value, so a value that itself holds the marker is
  // not replaced again and the loop ends.
  for (size_t at = text.find(marker); at != std::string::npos; at = text.find(marker, at + value.size()))
    text.replace(at, marker.size(), value);
  return text;
}

// Each argument goes in as raw script text, so it must already suit where its marker sits:
// characters, compName and paramName inside quoted strings, columns and rows as bare expressions,
// and grid as whole statements.
std::string TextureScript(const char* characters, const char* columns, const char* rows, const char* compName,
                          const char* grid, const char* paramName) {
  std::string text = kTextureScriptTemplate;
  // Each Fill searches the whole text again, including values put in by earlier calls.
  text = Fill(text, "CHARACTERS", characters);
  text = Fill(text, "COLUMNS", columns);
  text = Fill(text, "ROWS", rows);
  // If a composition of this name exists, the script tries the name with _01 appended, then _02,
  // and so on.
  text = Fill(text, "COMP_NAME", compName);
  text = Fill(text, "GRID", grid);
  // The script sets this layer parameter to 1, the index of the texture layer it has just added on
  // top.
  return Fill(text, "PARAM_NAME", paramName);
}

}  // namespace

// Returned with XXXX and YYYY still in it; nothing in this file fills them.
const char* ScaleTextureScriptSource() { return kScaleTextureScript; }

const char* TextTextureScriptSource() {
  // Ten columns of ten, column by column: digits, number symbols, letters, then punctuation.
  static const std::string text = TextureScript(
      "0123456789.,: -$\\u00A2\\u20AC\\u00A5%ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"
      "`~!@#?^&*()/_=+[{]};\\u2018\\u201C\\u2019\\u201D'\\\"<>",
      "10", "10", "Numbrell_Texture", "    grid.property(3).setValue([100, 100]);", "Source Texture");
  return text.c_str();
}

// 62 characters in one column: with more than 62 rows the extra cells get empty text, and with
// fewer rows the later characters are left out.
const char* GlyphTextureScriptSource() {
  // One column of glyph cells; "XXXX" becomes the glyph count.
  static const std::string text = TextureScript(
      "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", "1", "XXXX", "Numbrell_Texture_Glyph",
      "    grid.property(2).setValue(2);\n    grid.property(4).expression = \"thisComp.width\";", "Source Texture Glyph");
  // Built once, like the text script, so the pointer stays valid just as long.
  return text.c_str();
}
