// The Search button of the first page starts the LAN search again, as the
// first activation and Back from page 2 do; a search started so does not
// hold the window, and the page stays.
#include <gtest/gtest.h>

#include <QPushButton>

#include "app_environment.h"
#include "wizard_fixture.h"

namespace pv::wizard::test {
namespace {

using SearchButtonTest = WizardFlowFixture;

TEST_F(SearchButtonTest, ClickedItSearchesAgain) {
    form->show();
    FirstSearchEnded();
    ASSERT_EQ(searchesStarted, 1);
    flow->ShowWizardPage(1);
    for (int click = 1; click <= 2; ++click) {
        form->CmdSearch->click();
        EXPECT_EQ(searchesStarted, 1 + click);
    }
    EXPECT_EQ(form->ShownPage(), 1);
    EXPECT_FALSE(context->window.m_bFirstSearch) << "a later search does not hold the window";
    EXPECT_TRUE(form->close());
}

}  // namespace
}  // namespace pv::wizard::test
