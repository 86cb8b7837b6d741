/*
 * Holds the texts the module shows in its messages, dialogs and tree folders, and hands them to
 * the host's string loading for as long as the module is loaded. Loading the module constructs a
 * file-scope object whose constructor registers the table; unloading destroys that object, which
 * withdraws the table. Both functions can also be called directly. They share one flag, so a
 * repeated call of either kind returns without reaching the host, and direct calls can mix with
 * the automatic ones.
 */
#include "resources/ModuleStringTable.h"

#include <iterator>

#include "platform/host/core/StringTable.h"

namespace {

// The module's string table: texts of its message boxes, dialogs and tree folders.
const StringTableEntry kModuleStrings[] = {
    {34236, L"Alter block name already in use."},
    {34402, L"Could not locate the correct version of 'tarvic.exe'.  Would you like to browse for file?"},
    {34403, L"Cannot load 'tarvic.exe'.  Check product installation and version."},
    {34411, L"Specify PN & AM"},
    {34412, L"Specify Sideband & AM"},
    {34413, L"Full Noise Correlation"},
    {34414, L"Freq. Deviation"},
    {34415, L"Units"},
    {34416, L"Lower RF (dBc/Hz)"},
    {34417, L"Upper RF (dBc/Hz)"},
    {34418, L"Correlation Mag"},
    {34419, L"Correlation Ang"},
    {34420, L"Phase Noise (dBc/Hz)"},
    {34421, L"AM Noise (dBc/Hz)"},
    {34436, L"The specified name is invalid"},
    {34437, L"Property %s has an invalid value.\nPlease enter a value in the range %s"},
    {34438, L"Property %s has a floating point value when it should be an integer value"},
    {34439, L"Property %s requires a value"},
    {34505, L"Excitations"},
    {34506, L"Fail to load menu"},
    {34509, L"You must set up an analysis first.\n\nClick OK to create a new solution setup.\n\n"},
    {34510, L"Please fill empty cell(s) in grid control."},
    {34513, L"This setup name has already been used. Please try another one."},
    {38528, L"Microstrip"},
    {38529, L"Stripline"},
    {38530, L"Offset Stripline"},
    {38531, L"Coplanar Waveguide"},
    {38532, L"Grounded Coplanar Waveguide"},
    {38533, L"Suspended Stripline"},
    {38534, L"Slotline"},
    {38535, L"Four-Layer"},
    {38536, L"Rectangular Waveguide"},
    {38537, L"Select Dielectric"},
    {38539, L"Invalid data found."},
    {38540, L"Five-Layer"},
    {38576, L"Unknown Layer: %s."},
    {38578, L"Property '%s' is not defined in Material '%s'."},
    {38580, L"Wrong expression in '%s'."},
    {38581, L"'%s' is empty."},
    {38582, L"Invalid value range. It should be %s."},
    {38583, L"Editing the properties of the dielectric will remove the reference to the material '%s'.\n\nDo you want to continue?"},
    {38584, L"Editing the properties of the dielectric will remove the reference to the stackup layer '%s'.\n\nDo you want to continue?"},
    {38585, L"Editing the properties of the dielectric will remove the reference to the material '%s'.\n\nDo you want to continue?"},
    {38586, L"Editing the properties of the metallization will remove the reference to the stackup layer and convert to 'Specify by Material or Resistivity'.\n\nDo you want to continue?"},
    {38587, L"You have not assigned metal data."},
    {38588, L"The selected material \u2018%s\u2019 is not a valid metal material."},
    {38589, L"The selected material \u2018%s\u2019 is not a valid dielectric material."},
    {38590, L"Please select a material."},
    {38592, L"Invalid Name or Name already exists."},
    {38594, L"Name cannot be empty."},
    {38596, L"The selected row will be removed.\nDo you want to Continue?"},
    {38602, L"Invalid Name or Name has already been used."},
    {38609, L"Deleting a port will delete all port sources as well.\n\nAre you sure?"},
    {38610, L"Invalid setup name. "},
    {38615, L"Substrate Reference Name"},
    {38632, L"File name cannot be empty."},
    {38633, L"Invalid unit type."},
    {38635, L"This Solution Option is in use. Continue to delete it?"},
    {38638, L"You cannot define this property on the definition: it requires instance context to be set."},
    {38643, L"Invalid value, only a number is accepted. "},
    {38646, L"Please define a sweep for this setup."},
    {55516, L"Not implemented."},
    {55522, L"Power/Voltage ports can only have Power/Voltage sources.\nPlease remove the Current sources first"},
    {55523, L"Current ports can only have Current sources.\nPlease remove the Power/Voltage sources first"},
    {55524, L"The number of ports MUST be 1. Would you like to go back and edit your data?"},
    {55529, L"Answering 'no' will erase all your data and remove the object."},
    {55530, L"Answering 'no' will remove the object from the list, but not erase your data."},
    {55531, L"File does not exist in path specified."},
    {55536, L"Harmonics"},
    {55544, L"A .LIB reference must have a section name specified"},
    {55549, L"Failed to create Oscillation report."},
    {55550, L"Simulation failed."},
    {55551, L"The selected row will be removed.\nDo you want to Continue?"},
    {55552, L"Alter data name is either invalid or already in use."},
    {55555, L"Total output spot noise = %-g %s @ %s for F = %s"},
    {55556, L"Total output integrated noise = %-g %s @ %s"},
    {55557, L"Enter a number greater than 1 for Maximum elements to show"},
    {55559, L"Noise Power (%s)"},
    {55560, L"No data can be shown because no output devices were selected in the noise analysis setup."},
    {55561, L"There was an error in the noise analysis. Please correct the error and reanalyze."},
    {55562, L"Noise Contributors for %s"},
    {55564, L"An analysis must be performed before data can be shown."},
    {55565, L"Total output integrated noise = %-g %s @ %s for "},
    {55566, L"No other sweeps"},
    {55567, L"Unable to generate report."},
    {55571, L"Alter data name cannot be empty."},
    {60537, L"Display"},
    {60538, L"Matching"},
    {60540, L"SubCircuit has been inserted in the project tree"},
    {60541, L"Smith Tool export failed."},
    {60542, L"Failed to create Smith Tool dialog."},
    {60544, L"A simulation must be performed for Smith Tool."},
    {60559, L"Invalid frequency input."},
    {60570, L"Unable to locate manager: %s"},
    {60574, L"To do sync sweep, all sync sweeps must be same number of points."},
    {60575, L"Invalid sweep"},
    {60576, L"The sweep is in sync state, can not be modified."},
    {60578, L"%s has too many sweep points. Limit the number of sweep points to 1e+6 or less."},
    {60580, L"Step size is bigger than sweep size."},
    {60581, L"+-"},
    {60582, L","},
    {60660, L"Variables"},
    {60661, L"Nets"},
    {60662, L"Project Variables"},
};

// True from a registration until the next withdrawal. The constant initial value is in place
// before the constructor below runs, so that constructor can test it during loading. A bool has no
// destructor, so the flag can still be read when the object is destroyed at unload.
bool g_registered = false;

// Registered while the module is loaded.
struct ModuleStringsLoaded {
    // The object is defined below both the table and the flag in the same source file, so both are
    // initialized before this passes the table's address on. Keep it below them.
    ModuleStringsLoaded() { RegisterModuleStringTable(); }
    // If the table was already withdrawn by a direct call, the flag is false by now and this call
    // does nothing.
    ~ModuleStringsLoaded() { UnregisterModuleStringTable(); }
} g_registration;

}  // namespace

// The first call finds the flag false, sets it and registers; a second finds it true and leaves.
// After a withdrawal the flag is false again, so a further call registers the table anew.
void RegisterModuleStringTable() {
    // The object above calls in during loading, so a direct call made later normally ends here.
    if (g_registered) return;
    g_registered = true;
    // std::size takes the row count from the array's type at compile time, so rows can be added or
    // removed with no separate count to keep in step.
    RegisterStringTable("Tarvic", kModuleStrings, std::size(kModuleStrings));
}

// Mirror of the registration: it acts only while the flag is true, so a withdrawal without a
// registration before it never reaches the host.
void UnregisterModuleStringTable() {
    if (!g_registered) return;
    // Clearing the flag is what lets a later RegisterModuleStringTable call register again.
    g_registered = false;
    // The table is identified by its address alone, without the name or the count, so this must be
    // the same array that was registered.
    UnregisterStringTable(kModuleStrings);
}
