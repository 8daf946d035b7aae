#pragma once
#include <QString>

// Pages of the maker's web site that the small windows open, under SysParam.httpRoot.
namespace ProgramLinks {
// The terms of use; "" while no web site is configured.
QString licensePage();
// The donation page; "" while no web site is configured.
QString donationPage();
} // namespace ProgramLinks
