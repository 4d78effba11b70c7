// Look-ups in the loaded design tree: attributes of descriptors (block definitions), placed
// instances, nets and pins, with the rules of the hierarchy (values overridden per occurrence,
// names built from the current instance path, nets continuing through ports), and navigation
// from record to record. Results are "" or 0 when absent, never null; a bad handle is reported
// once by the program error box and gives the empty result.
#pragma once

#include <cstdint>
#include <vector>

using T_TreeHandle = uint32_t;

// The current instance path, outermost first: the occurrence the caller works in.
extern std::vector<T_TreeHandle> gInstancePath;
void SaveInstancePath();
void RestoreInstancePath();
// Sets the path from instance names separated by "." (ignoring case), starting at the top
// block; false, with the path cleared, when a name matches no child instance.
bool SetInstancePathFromName(const char *inPath);

const char *Get_TDA(T_TreeHandle inDescriptor, int inId);
const char *Get_Raw_TIA(T_TreeHandle inInstance, int inId);
const char *Get_TIA(T_TreeHandle inInstance, int inId);
const char *Get_TIA_Override(T_TreeHandle inInstance, int inId);
const char *Get_TNA(T_TreeHandle inNet, int inId);
const char *Get_Raw_TPA(T_TreeHandle inPin, int inId);
const char *Get_TPA(T_TreeHandle inPin, int inId);
const char *LocalInstanceName(T_TreeHandle inInstance);
const char *LocalNetName(T_TreeHandle inNet);
const char *AttributeNameOf(int inId);
// The occurrence's names as the cross-probing tool sends them: ".U1.U2.X3" and ".U1.U2-N1".
const char *InstanceName(T_TreeHandle inInstance);
const char *NetName(T_TreeHandle inNet);

T_TreeHandle DescriptorOfInstance(T_TreeHandle inInstance);
T_TreeHandle FirstInstanceOf(T_TreeHandle inDescriptor);
T_TreeHandle ParentInstanceOf(T_TreeHandle inDescriptor);
int PrimitiveCell(T_TreeHandle inDescriptor);
void ClearDescriptorFlag(T_TreeHandle inDescriptor);
T_TreeHandle InstanceContainingPin(T_TreeHandle inPin);
T_TreeHandle NetContainingPin(T_TreeHandle inPin);
T_TreeHandle NetDefinedByPin(T_TreeHandle inPin);
int GlobalPin(T_TreeHandle inPin);
int NetLocExtGbl(T_TreeHandle inNet);
T_TreeHandle PinDefiningNet(T_TreeHandle inNet);
T_TreeHandle FindNetNamed(const char *inName);
T_TreeHandle FindNetRoot(T_TreeHandle inNet);
T_TreeHandle FindPinWithAttribute(T_TreeHandle inInstance, int inId, const char *inValue);
int32_t InstanceNumber(T_TreeHandle inInstance);

// Record fields the walks and templates follow.
T_TreeHandle ContainingDescriptor(T_TreeHandle inInstance);
T_TreeHandle FirstChildInstance(T_TreeHandle inDescriptor);
T_TreeHandle NextInstance(T_TreeHandle inInstance);
T_TreeHandle FirstNetOf(T_TreeHandle inDescriptor);
T_TreeHandle NextNet(T_TreeHandle inNet);
T_TreeHandle FirstPinOf(T_TreeHandle inInstance);
T_TreeHandle NextPin(T_TreeHandle inPin);
T_TreeHandle FirstPinOnNet(T_TreeHandle inNet);
T_TreeHandle NextPinOnNet(T_TreeHandle inPin);
