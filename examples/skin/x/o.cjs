/* Glintrow sample skin: slate blue.
   Copy the folder "x" beside the glintrow executable to use it. The file is a Qt style sheet
   applied to the settings window; see docs/skin.md. */

QWidget {
    background-color: #e9eef4;
    color: #1f2d3d;
}

QGroupBox {
    border: 1px solid #9fb3c8;
    border-radius: 4px;
    margin-top: 7px;
}

QGroupBox::title {
    subcontrol-origin: margin;
    left: 8px;
    padding: 0 3px;
}

QPushButton {
    background-color: #2f6db5;
    color: #ffffff;
    border: 1px solid #1f4f86;
    border-radius: 3px;
}

QPushButton:hover {
    background-color: #3a7fcf;
}

QPushButton:pressed {
    background-color: #245a96;
}
