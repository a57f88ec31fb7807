// Glintrow's pointer helper for KWin on Wayland (KWin 5.27 and later).
//
// Glintrow runs through XWayland, which loses track of the pointer while it is over a native
// Wayland window. KWin knows it everywhere: this script sends each new position to Glintrow over
// the session D-Bus, with the outputs' layout so that Glintrow can map KWin's logical
// coordinates onto its own. Glintrow loads and starts it through KWin's scripting interface when
// its line goes on, and unloads it when the line goes off.

const service = "example.glintrow.Glintrow";
const path = "/example/glintrow/Glintrow/Pointer";
const iface = "example.glintrow.Glintrow.Pointer";

// "x,y,width,height" per output, in KWin's logical coordinates, separated by ";".
function layout() {
    const rects = [];
    const add = (g) => rects.push([g.x, g.y, g.width, g.height].join(","));
    const outputs = workspace.screens;
    if (outputs !== undefined && typeof outputs.length === "number") {
        // KWin 6: outputs are objects.
        for (let i = 0; i < outputs.length; ++i)
            add(outputs[i].geometry);
    } else {
        for (let screen = 0; screen < workspace.numScreens; ++screen)
            add(workspace.clientArea(KWin.ScreenArea, screen, workspace.currentDesktop));
    }
    return rects.join(";");
}

function sendOutputs() {
    callDBus(service, path, iface, "Outputs", layout());
}

let last = null;
function sendPosition() {
    const position = workspace.cursorPos;
    const x = Math.round(position.x);
    const y = Math.round(position.y);
    if (last !== null && last.x === x && last.y === y)
        return;
    last = {x: x, y: y};
    callDBus(service, path, iface, "Moved", x, y);
}

workspace.cursorPosChanged.connect(sendPosition);
for (const changed of ["numberScreensChanged", "screenResized", "screensChanged",
                       "virtualScreenGeometryChanged"]) {
    if (workspace[changed] !== undefined)
        workspace[changed].connect(sendOutputs);
}
sendOutputs();
sendPosition();
