import QtQuick

Rectangle {
    color: "#121212"
}
