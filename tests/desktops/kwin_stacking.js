// Prints KWin's windows, bottom to top, as one line of JSON on its log (a KWin script).
print("PINLET-STACK " + JSON.stringify(workspace.stackingOrder.map(function (w) {
    return {caption: w.caption, resourceClass: String(w.resourceClass), keepAbove: w.keepAbove, minimized: w.minimized,
            normal: w.normalWindow, layer: w.layer, active: w.active, hidden: w.hidden,
            fullScreen: w.fullScreen,
            x: w.frameGeometry.x, y: w.frameGeometry.y, w: w.frameGeometry.width, h: w.frameGeometry.height};
})));
