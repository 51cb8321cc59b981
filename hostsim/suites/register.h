// Each suite family registers its tables with the host here.
#pragma once

namespace hostsim {

// A forward declaration is enough because every function takes the host by reference.
class Host;

void RegisterHandleSuite(Host& host);
void RegisterANSISuite(Host& host);
void RegisterWorldTransformSuite(Host& host);
void RegisterIterateSuite(Host& host);
void RegisterPFInterfaceSuite(Host& host);
void RegisterLayerSuite(Host& host);
void RegisterCompSuite(Host& host);
void RegisterEffectSuite(Host& host);
void RegisterStreamSuite(Host& host);
void RegisterDynamicStreamSuite(Host& host);
void RegisterWorldSuite(Host& host);
void RegisterColorParamSuite(Host& host);
void RegisterUtilitySuite(Host& host);
void RegisterParamUtilsSuite(Host& host);
void RegisterCustomUISuites(Host& host);
void RegisterKeyframeSuite(Host& host);
void RegisterMarkerSuite(Host& host);
void RegisterMemorySuite(Host& host);

// Adds the 18 suite families to the host's table, one register call for each.
inline void RegisterAllSuites(Host& host) {
  RegisterHandleSuite(host);
  RegisterANSISuite(host);
  RegisterWorldTransformSuite(host);
  RegisterIterateSuite(host);
  RegisterPFInterfaceSuite(host);
  RegisterLayerSuite(host);
  RegisterCompSuite(host);
  RegisterEffectSuite(host);
  RegisterStreamSuite(host);
  RegisterDynamicStreamSuite(host);
  RegisterWorldSuite(host);
  RegisterColorParamSuite(host);
  RegisterUtilitySuite(host);
  RegisterParamUtilsSuite(host);
  RegisterCustomUISuites(host);
  RegisterKeyframeSuite(host);
  RegisterMarkerSuite(host);
  RegisterMemorySuite(host);
}

}  // namespace hostsim
