import QtQuick
import Qt5Compat.GraphicalEffects

// The blurred window behind the full radio player. A file of its own that the player loads by
// its address: the effects module and the shader compiler it brings load with the first player,
// not with the program.
FastBlur {
    objectName: "fullPlayerBlurEffect"
    radius: 24
}
