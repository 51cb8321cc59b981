// Each suite family registers its tables with the host here.
#pragma once

namespace hostsim {

class Host;

void RegisterHandleSuite(Host& host);
void RegisterANSISuite(Host& host);
void RegisterWorldTransformSuite(Host& host);
void RegisterIterateSuite(Host& host);

inline void RegisterAllSuites(Host& host) {
  RegisterHandleSuite(host);
  RegisterANSISuite(host);
  RegisterWorldTransformSuite(host);
  RegisterIterateSuite(host);
}

}  // namespace hostsim
