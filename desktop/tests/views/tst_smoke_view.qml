import QtQuick
import QtTest
import Ombrivale
import OmbrivaleTest

TestCase {
    id: test
    name: "Loads"
    when: windowShown

    ScriptedCatalog { id: scripted }
    Component {
        id: mainWindow
        Main {}
    }

    function test_loads() {
        const window = createTemporaryObject(mainWindow, null, {catalog: scripted.model})
        verify(window)
        window.show()
        scripted.push({status: "ready", sections: [{key: "others", items: [{id: "a"}, {id: "b"}]}]})
        tryCompare(scripted.model.screen, "kind", "sections")
        wait(50)
    }
}
